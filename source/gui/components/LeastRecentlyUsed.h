#pragma once

#include <algorithm>
#include <utility>
#include <vector>

/** Keeps a new entry among at most capacity others, in place of the one least recently used
    (the smallest lastUse) once they are full, and returns it where it now lies. */
template <typename Entry>
Entry& keepInPlaceOfLeastRecentlyUsed (std::vector<Entry>& entries, Entry&& fresh, size_t capacity)
{
    if (entries.size() < capacity)
        return entries.emplace_back (std::move (fresh));

    auto& oldest = *std::min_element (entries.begin(), entries.end(),
                                      [] (const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
    oldest = std::move (fresh);
    return oldest;
}
