#include "platform/temporary_registry.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>

namespace hydrel::platform {
namespace {

// A slot of the registry. Slots are only ever added to the front of the list and never freed,
// so a signal handler can walk the list at any moment; a slot whose file was renamed or
// removed is reused by a later registration.
struct Slot {
    enum State : int {
        kFree,        // no file; may be taken by a registration
        kFilling,     // a registration is writing its path
        kRegistered,  // holds the path of a temporary file
        kClaimed,     // a signal handler is removing the file: never touched again
    };
    std::atomic<int> state{kFilling};
    std::size_t capacity = 0;
    std::unique_ptr<char[]> path;
    Slot* next = nullptr;  // fixed once the slot is in the list
};

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<Slot*>::is_always_lock_free);

// Room for a path in a new slot: most paths fit, so slots are reused freely.
constexpr std::size_t kSlotCapacity = 256;
constexpr std::array kTerminationSignals{SIGINT, SIGTERM, SIGHUP};

std::atomic<Slot*> slots{nullptr};

void Fill(Slot& slot, std::string_view path) {
    std::memcpy(slot.path.get(), path.data(), path.size());
    slot.path[path.size()] = '\0';
    slot.state.store(Slot::kRegistered, std::memory_order_release);
}

// A free slot with room for `bytes`, taken for filling; nullptr when there is none.
Slot* TakeFreeSlot(std::size_t bytes) {
    for (Slot* slot = slots.load(std::memory_order_acquire); slot != nullptr; slot = slot->next) {
        int expected = Slot::kFree;
        if (slot->capacity >= bytes &&
            slot->state.compare_exchange_strong(expected, Slot::kFilling))
            return slot;
    }
    return nullptr;
}

extern "C" void RemoveAndEnd(int signal) {
    RemoveRegisteredTemporaries();
    // The default action came back on entry (SA_RESETHAND): the signal now ends the process as
    // it would have without this handler.
    ::raise(signal);
}

}  // namespace

TemporaryTicket RegisterTemporary(std::string_view path) {
    const std::size_t bytes = path.size() + 1;
    Slot* slot = TakeFreeSlot(bytes);
    if (slot == nullptr) {
        auto fresh = std::make_unique<Slot>();
        fresh->capacity = std::max(bytes, kSlotCapacity);
        fresh->path = std::make_unique<char[]>(fresh->capacity);
        slot = fresh.release();
        Fill(*slot, path);
        slot->next = slots.load(std::memory_order_relaxed);
        while (!slots.compare_exchange_weak(slot->next, slot, std::memory_order_release)) {
        }
        return slot;
    }
    Fill(*slot, path);
    return slot;
}

void UnregisterTemporary(TemporaryTicket ticket) {
    if (ticket == kNoTemporaryTicket) return;
    int expected = Slot::kRegistered;
    // A slot a signal handler has claimed stays claimed: the handler may still be reading it.
    static_cast<Slot*>(ticket)->state.compare_exchange_strong(expected, Slot::kFree);
}

void RemoveRegisteredTemporaries() noexcept {
    for (Slot* slot = slots.load(std::memory_order_acquire); slot != nullptr; slot = slot->next) {
        int expected = Slot::kRegistered;
        if (slot->state.compare_exchange_strong(expected, Slot::kClaimed))
            ::unlink(slot->path.get());
    }
}

void RemoveTemporariesOnTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = RemoveAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : kTerminationSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace hydrel::platform
