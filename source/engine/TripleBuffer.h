#pragma once

#include <array>
#include <atomic>
#include <cstdint>

/**
    Hands the latest value of one writer thread to one reader thread without locks,
    waiting or allocation.

    Three slots: the writer fills its own slot and swaps it with the middle one; the
    reader swaps its slot with the middle one when a new value is there. Values the
    reader never took are overwritten by newer ones, so only the latest counts.
    T must be copyable; publish() and take() copy one value each.
*/
template <typename T>
class TripleBuffer
{
public:
    /** Writer only: makes value the latest one. */
    void publish (const T& value) noexcept
    {
        slots[writeIndex] = value;
        const auto previous = middle.exchange (static_cast<uint8_t> (writeIndex | freshBit), std::memory_order_acq_rel);
        writeIndex = previous & indexMask;
    }

    /** Reader only: copies the latest value into out when one arrived since the last take. */
    bool take (T& out) noexcept
    {
        if ((middle.load (std::memory_order_acquire) & freshBit) == 0)
            return false;

        const auto previous = middle.exchange (static_cast<uint8_t> (readIndex), std::memory_order_acq_rel);
        readIndex = previous & indexMask;
        out = slots[readIndex];
        return true;
    }

private:
    static constexpr uint8_t freshBit = 4;
    static constexpr uint8_t indexMask = 3;

    std::array<T, 3> slots {};
    uint8_t writeIndex = 0;
    uint8_t readIndex = 1;
    std::atomic<uint8_t> middle { 2 };
};
