// Small stored files written on a second thread ahead of their naming, named in walk order.
#pragma once

#include "platform/InputFile.h"
#include "platform/OutputFile.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace dorvane {

// Small files written ahead of their naming: files are started (created unnamed, read and
// written) on writer threads, or on the walk's thread when it gets to one first or while it
// waits for one a writer holds, while the walk's thread names the ones before, so that the
// system's work for them overlaps: creating an unnamed file and writing it cost the system
// about twice what naming it does. Files are named in the order they were started, on the
// walk's thread only, and a file dropped before it is named leaves nothing: a run leaves what it
// would without this, and its lines come in the same order. A file written ahead shows nothing
// before its turn (no hidden name, no rewrite in place). If writing a file fails ahead of its turn,
// or while files after it are under way, it is written again at its turn with no file after it
// open, so that a full disk, a handle limit or a folder that takes no new files is met as it would
// be without writing ahead; writing ahead then stops for the run.
class TWriteBehind {
public:
    // At most this many files are under way.
    static constexpr std::size_t Depth = 64;
    // Only files smaller than this are written ahead: the walk's thread, which keeps the
    // window's events going, waits for one no longer than a millisecond or so.
    static constexpr std::uint64_t MostBytes = 2u << 20;
    // At most this many threads write ahead, beside the walk's: naming, on the walk's thread,
    // then holds the run back, and a third gained nothing on the bench's trees.
    static constexpr unsigned MostWriters = 2;

    TWriteBehind();
    ~TWriteBehind(); // drops what is under way
    TWriteBehind(const TWriteBehind&) = delete;
    TWriteBehind& operator=(const TWriteBehind&) = delete;

    // Starts writing the `count` bytes of `in` from `at` as the file at `place` (the input and
    // the folder must outlive the file), to be made `finalSize` bytes long when named; the
    // thread that writes it reads them, so that the walk's thread does not copy them. `failure`,
    // when set, is what finding its data raised, and is raised by Commit instead. `tag` names
    // the file for Holds. There must be room (not Full).
    void Start(const TOutputPlace& place, const TInputFile& in, std::uint64_t at, std::size_t count,
               std::uint64_t finalSize, std::exception_ptr failure, std::uint64_t tag);
    // Starts writing `data`, which the walk's thread holds already: copying a small file's bytes
    // costs it less than the system call that would read them again.
    void Start(const TOutputPlace& place, std::span<const std::uint8_t> data,
               std::uint64_t finalSize, std::uint64_t tag);
    // Wakes the writers for the files started that none has looked at, fewer than they are
    // woken for otherwise: no more follow for now (a folder's last files).
    void WakeForRest();
    // Whether the oldest file under way is `tag`.
    bool Holds(std::uint64_t tag) const;
    bool Full() const { return Posted - Named == Depth; }
    // Names the oldest file under way, or raises what reading, creating, writing or naming it
    // raised. Returns how many bytes of data it read (fewer where the input ends early).
    std::uint64_t Commit();
    // Drops the oldest file under way, unnamed.
    void DropOldest() noexcept;
    // Drops every file under way, unnamed.
    void DropAll() noexcept;

private:
    struct TJob {
        // Awaited: taken, and the walk's thread sleeps until it is written.
        enum TState : int { Queued, Taken, Awaited, Written };
        std::atomic<int> State{Written};
        std::optional<TOutputPlace> Place;
        const TInputFile* In = nullptr; // none: the data was handed over, not to be read
        std::uint64_t At = 0;
        std::size_t Count = 0;
        std::unique_ptr<std::uint8_t[]> Data; // kept for the slot's later files
        std::size_t Room = 0;                 // Data's size
        std::size_t Read = 0;                 // bytes of the data read or copied so far

        // Data, at least `count` bytes long.
        std::uint8_t* Buffer(std::size_t count);
        std::uint64_t FinalSize = 0;
        std::uint64_t Tag = 0;
        std::exception_ptr ReadFailure; // raised when it is named
        std::exception_ptr Failure;     // what writing it raised
        bool Ahead = false;             // written ahead of its turn
        std::optional<TOutputFile> Out;
    };

    // Hands a job filled in to the writers.
    void Post(TJob& job, const TOutputPlace& place, std::uint64_t finalSize,
              std::exception_ptr failure, std::uint64_t tag);
    void WriterLoop();
    // Takes the next job no writer has looked at and writes it, unless the walk's thread has it
    // already; false when there is none.
    bool WriteNext() noexcept;
    // Writes the job if nobody has taken it yet; `ahead` when others before it may not be named.
    bool TryWrite(TJob& job, bool ahead) noexcept;
    // Writes a job taken by this thread and marks it written.
    void Write(TJob& job, bool ahead) noexcept;
    // Reads `count` bytes of the job's data from `from` into its buffer, keeping what reading
    // raised as its read failure; returns how many came (0 at the input's end or on failure).
    static std::size_t ReadData(TJob& job, std::size_t from, std::size_t count) noexcept;
    // Copies a large job's data into its file.
    static void CopyData(TJob& job);
    // Leaves a job taken by this thread in `state`, waking the walk's thread if it waits for it.
    static void Finish(TJob& job, int state) noexcept;
    // Waits until nobody is writing the job: it is then not begun (Queued) or Written.
    static int Settle(TJob& job) noexcept;
    // Puts every job after the oldest back as not written, their files dropped.
    void UnwriteLater() noexcept;
    // Waits until the oldest job is written, writing it here if no writer has begun it.
    TJob& AwaitOldest();
    // Writes the first file after the oldest that nobody has begun, ahead; false when none is.
    bool WriteOneLater() noexcept;
    void Release(TJob& job) noexcept;
    // Wakes the writers if any sleeps and `least` files or more wait for them.
    void WakeWritersFor(std::uint64_t least);
    void WakeWriters();

    TJob Jobs[Depth];
    std::uint64_t Named = 0;              // jobs named or dropped: the oldest under way is this one
    std::atomic<std::uint64_t> Posted{0}; // jobs started
    std::atomic<std::uint64_t> Claimed{0}; // the writers have looked at every job before this
    std::atomic<unsigned> Sleepers{0};     // writers waiting for Wake to change
    std::atomic<unsigned> Wake{0};
    std::atomic<bool> Quit{false};
    std::atomic<bool> NoMoreAhead{false}; // a file written ahead failed: the rest go at their turn
    std::vector<std::thread> Writers;
};

} // namespace dorvane
