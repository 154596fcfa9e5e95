// Small stored files written on a second thread ahead of their naming, named in walk order.
#pragma once

#include "platform/OutputFile.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace dorvane {

// Small files written ahead of their naming: files are started (created unnamed and written)
// on a second thread, or on the walk's thread when it gets to one first, while the walk's
// thread names the ones before, so that the system's work for the two overlaps. Files are named
// in the order they were started, on the walk's thread only, and a file dropped before it is
// named leaves nothing: a run leaves what it would without this, and its lines come in the
// same order. A file written ahead shows nothing before its turn (no hidden name, no rewrite in
// place). If writing a file fails ahead of its turn, or while files after it are under way, it
// is written again at its turn with no file after it open, so that a full disk, a handle limit
// or a folder that takes no new files is met as it would be without writing ahead; writing
// ahead then stops for the run.
class TWriteBehind {
public:
    // At most this many files are under way.
    static constexpr std::size_t Depth = 64;

    TWriteBehind();
    ~TWriteBehind(); // drops what is under way
    TWriteBehind(const TWriteBehind&) = delete;
    TWriteBehind& operator=(const TWriteBehind&) = delete;

    // Starts writing `data` as the file at `place` (its folder must outlive the file), to be
    // made `finalSize` bytes long when named; `failure`, when set, is what reading its data
    // raised, and is raised by Commit instead. `tag` names the file for Holds. There must be
    // room (not Full).
    void Start(const TOutputPlace& place, std::span<const std::uint8_t> data,
               std::uint64_t finalSize, std::exception_ptr failure, std::uint64_t tag);
    // Whether the oldest file under way is `tag`.
    bool Holds(std::uint64_t tag) const;
    bool Full() const { return Posted - Named == Depth; }
    // Names the oldest file under way, or raises what creating, writing or naming it raised.
    // Returns how many bytes of data it was given.
    std::uint64_t Commit();
    // Drops the oldest file under way, unnamed.
    void DropOldest() noexcept;
    // Drops every file under way, unnamed.
    void DropAll() noexcept;

private:
    struct TJob {
        enum TState : int { Queued, Taken, Written };
        std::atomic<int> State{Written};
        std::optional<TOutputPlace> Place;
        std::vector<std::uint8_t> Data;
        std::uint64_t FinalSize = 0;
        std::uint64_t Tag = 0;
        std::exception_ptr ReadFailure; // raised when it is named
        std::exception_ptr Failure;     // what writing it raised
        bool Ahead = false;             // written ahead of its turn
        std::optional<TOutputFile> Out;
    };

    void WriterLoop();
    // Writes the job if nobody has taken it yet; `ahead` when others before it may not be named.
    bool TryWrite(TJob& job, bool ahead) noexcept;
    // Writes a job taken by this thread and marks it written.
    void Write(TJob& job, bool ahead) noexcept;
    // Waits until nobody is writing the job: it is then not begun (Queued) or Written.
    static int Settle(TJob& job) noexcept;
    // Puts every job after the oldest back as not written, their files dropped.
    void UnwriteLater() noexcept;
    // Waits until the oldest job is written, writing it here if the writer has not begun it.
    TJob& AwaitOldest();
    void Release(TJob& job) noexcept;
    void WakeWriter();

    TJob Jobs[Depth];
    std::uint64_t Named = 0;              // jobs named or dropped: the oldest under way is this one
    std::atomic<std::uint64_t> Posted{0}; // jobs started
    std::atomic<std::uint64_t> WriterAt{0}; // the writer has looked at every job before this
    std::atomic<bool> Sleeping{false};      // the writer waits for Wake to change
    std::atomic<unsigned> Wake{0};
    std::atomic<bool> Quit{false};
    std::atomic<bool> NoMoreAhead{false}; // a file written ahead failed: the rest go at their turn
    std::thread Writer;
};

} // namespace dorvane
