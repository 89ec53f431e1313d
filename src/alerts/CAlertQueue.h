#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace quorvant {

// Alerts waiting to be delivered, kept as files in a folder of their own so that an alert raised
// while the network is down, or just before the program stops, is delivered when it can be: one
// file per alert, written whole and synced before Enqueue returns, named by a sequence number so
// that they go out in the order they were raised. Safe to use from two threads.
class CAlertQueue {
public:
    struct Item {
        std::string name;  // the file's name: its sequence number
        std::string body;
    };

    // Creates the folder (mode 0700) when it is missing. False, with the reason, when it cannot.
    bool Open(const std::string& folder, std::string& error);

    bool Enqueue(const std::string& body, std::string& error);
    // The oldest alert, if any.
    std::optional<Item> Oldest() const;
    // Delivered: its file goes.
    bool Remove(const Item& item);
    std::size_t Size() const;

private:
    std::uint64_t NextSequence() const;

    mutable std::mutex m_lock;
    std::string m_folder;
    std::uint64_t m_next = 1;
};

}  // namespace quorvant
