#pragma once
// A map of values made once, bounded in bytes, for callers on any number of
// threads: the first caller of a key makes the value, callers of the same key
// meanwhile wait for it (one shared future), and the least recently used made
// values leave when the made ones hold more than the bound: BytesOf(value),
// found by argument-dependent lookup in the value's namespace, for each, and
// EntryBytes for its place in the map. A value whose making throws is not
// kept (its callers get the exception; the next caller makes it again).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace core {

template <class Value, class KeyType, class KeyHash = std::hash<KeyType>>
class OnceCache {
public:
    using Key = KeyType;
    using Pointer = std::shared_ptr<const Value>;
    // The map's own bytes per entry: its nodes, the key in the order list,
    // the shared state of the future.
    static constexpr std::size_t EntryBytes = 256;
    explicit OnceCache(std::size_t capacityBytes) : capacity_(capacityBytes) {}

    // The value of key: made by make() (a Pointer) when no caller has made
    // it or is making it. found: it was made or being made already.
    template <class Make>
    Pointer Get(const Key& key, Make&& make, bool& found)
    {
        std::promise<Pointer> promise;
        std::shared_future<Pointer> future;
        std::uint64_t made = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto at = entries_.find(key);
            found = at != entries_.end();
            if (found) {
                order_.splice(order_.begin(), order_, at->second.Place);
                future = at->second.Future;
            } else {
                future = promise.get_future().share();
                made = ++lastId_;
                order_.push_front(key);
                entries_.emplace(key, Entry{future, order_.begin(), made, false, 0});
            }
        }
        if (!found) {
            try {
                Pointer value = make();
                const std::size_t bytes = BytesOf(*value) + EntryBytes;
                promise.set_value(std::move(value));
                Finish(key, made, bytes);
            } catch (...) {
                promise.set_exception(std::current_exception());
                Forget(key, made);
            }
        }
        return future.get();
    }

    // Keys kept, those being made included.
    std::size_t Size()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_.size();
    }
    // The bytes the made values hold, with their entries.
    std::size_t Bytes()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return bytes_;
    }

private:
    struct Entry {
        std::shared_future<Pointer> Future;
        typename std::list<Key>::iterator Place;
        std::uint64_t Id;  // which Get made it
        bool Made;         // false while being made
        std::size_t Bytes;
    };
    // The entry the Get numbered `id` made is made: the bound counts it now,
    // and the least recently used made entries leave beyond it (never the
    // one just made). Entries being made never push out made ones (a flood
    // of new keys, each waiting for its making, would empty the cache of the
    // values asked for most); the callers bound how many are made at once.
    void Finish(const Key& key, std::uint64_t id, std::size_t bytes)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto at = entries_.find(key);
        if (at == entries_.end() || at->second.Id != id) return;
        at->second.Made = true;
        at->second.Bytes = bytes;
        bytes_ += bytes;
        for (auto place = order_.end(); bytes_ > capacity_ && place != order_.begin();) {
            --place;
            const auto entry = entries_.find(*place);
            if (!entry->second.Made || entry == at) continue;
            bytes_ -= entry->second.Bytes;
            entries_.erase(entry);
            place = order_.erase(place);
        }
    }
    // Drops the entry the Get numbered `id` made, if it is still there.
    void Forget(const Key& key, std::uint64_t id)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto at = entries_.find(key);
        if (at == entries_.end() || at->second.Id != id) return;
        if (at->second.Made) bytes_ -= at->second.Bytes;
        order_.erase(at->second.Place);
        entries_.erase(at);
    }

    std::mutex mutex_;
    std::list<Key> order_;  // most recently used first
    std::unordered_map<Key, Entry, KeyHash> entries_;
    std::uint64_t lastId_ = 0;
    std::size_t bytes_ = 0;  // of the made entries
    std::size_t capacity_;
};

}  // namespace core
