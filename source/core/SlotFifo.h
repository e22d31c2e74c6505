#pragma once

#include <array>
#include <atomic>
#include <cstdint>

class SimpleParam;

/**
    A bounded lock-free queue of Size slots (a power of two; at most Size - 1 pending)
    with several writers and one reader.

    A writer first reserves room by raising `numItems` (a full queue drops the new
    item and changes nothing), then claims the next write position and publishes
    the item through the slot's flag. The reader takes items in position order and
    stops at a slot whose writer has not published yet; that item is read on the
    next drain. Neither side waits for the other or allocates.
*/
template <typename Item, int32_t Size = 4096>
class SlotFifo
{
public:
    static_assert (Size >= 2 && (Size & (Size - 1)) == 0);
    static constexpr int32_t size = Size;
    static constexpr int32_t capacity = size - 1;

    /** Adds an item; returns false (and changes nothing) when the queue is full. */
    bool push (Item item) noexcept
    {
        auto count = numItems.load (std::memory_order_relaxed);

        do
        {
            if (count >= capacity)
                return false;
        } while (! numItems.compare_exchange_weak (count, count + 1, std::memory_order_acq_rel));

        auto& slot = slots[static_cast<size_t> (writePosition.fetch_add (1, std::memory_order_relaxed) & (size - 1))];
        slot.item = item;
        slot.full.store (true, std::memory_order_release);
        return true;
    }

    /** Takes the oldest item; returns false when none is published yet. Reader only. */
    bool pop (Item& item) noexcept
    {
        auto& slot = slots[static_cast<size_t> (readPosition & (size - 1))];

        if (! slot.full.load (std::memory_order_acquire))
            return false;

        item = slot.item;
        slot.item = Item {};
        slot.full.store (false, std::memory_order_release);
        ++readPosition;
        numItems.fetch_sub (1, std::memory_order_acq_rel);
        return true;
    }

    /** Items written and not yet read (including any still being published). */
    int32_t getNumItems() const noexcept { return numItems.load (std::memory_order_acquire); }

private:
    struct Slot
    {
        std::atomic<bool> full { false };
        Item item {};
    };

    std::array<Slot, size> slots {};
    std::atomic<uint32_t> writePosition { 0 };
    uint32_t readPosition = 0;
    std::atomic<int32_t> numItems { 0 };
};

/** Byte values from the audio side to the editor's timer (note lamp, arpeggiator switches). */
using IndicatorFifo = SlotFifo<uint8_t>;

/** Changed engine parameters on their way to the audio thread. */
using ParameterFifo = SlotFifo<SimpleParam*>;
