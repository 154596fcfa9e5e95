// Times the system's own cost of making small files, the calls a run makes and the other ways.
//
//   dorvane-create-bench DIR [FILES] [PER-FOLDER]
// Makes FILES (30,000) files of 200 B to 4 KiB, PER-FOLDER (100) to a folder, under DIR once for
// every way, and prints the microseconds a file:
//   named          create under the final name, write, close (what tar does, without its
//                  time, owner and mode calls): a killed run leaves a half-written file
//   unnamed        an unnamed file, written, then linked under its name, closed: what a run does
//   unnamed x2     the same on two threads, each in folders of its own
//   io_uring       the unnamed files made 64 to a submission, their writes and links linked
//                  in order in a second, their closes in a third (where the kernel has io_uring)
// Every way writes into a fresh folder, removed again (and written back) before the next.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#ifdef DORVANE_URING
#include <liburing.h>
#endif

namespace fs = std::filesystem;

namespace {

struct TShape {
    int Files = 30000;
    int PerFolder = 100;
    std::size_t Size(int i) const { return 200 + (static_cast<unsigned>(i) * 2654435761u) % 3896; }
};

const std::vector<char> Bytes(4096, 'x');

// Makes the folders `first`, `first + step`, ... of the shape under `root`, each by `fill`.
void EachFolder(const fs::path& root, const TShape& shape, int first, int step,
                const std::function<void(int dir, int folder)>& fill) {
    const int folders = (shape.Files + shape.PerFolder - 1) / shape.PerFolder;
    for (int g = first; g < folders; g += step) {
        const fs::path folder = root / ("d" + std::to_string(g));
        ::mkdir(folder.c_str(), 0777);
        const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        fill(dir, g);
        ::close(dir);
    }
}

int FilesIn(const TShape& shape, int folder) {
    return std::min(shape.PerFolder, shape.Files - folder * shape.PerFolder);
}

void Named(const fs::path& root, const TShape& shape, int first, int step) {
    EachFolder(root, shape, first, step, [&](int dir, int g) {
        for (int f = 0; f < FilesIn(shape, g); ++f) {
            const std::string name = "f" + std::to_string(f);
            const int fd =
                ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 || ::write(fd, Bytes.data(), shape.Size(f)) < 0)
                std::perror("named");
            ::close(fd);
        }
    });
}

void Link(int fd, int dir, const std::string& name) {
    // By the handle where the process may, else through /proc, as a run does.
    if (::linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0)
        return;
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, proc.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
        std::perror("link");
}

void Unnamed(const fs::path& root, const TShape& shape, int first, int step) {
    EachFolder(root, shape, first, step, [&](int dir, int g) {
        for (int f = 0; f < FilesIn(shape, g); ++f) {
            const int fd = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
            if (fd < 0 || ::write(fd, Bytes.data(), shape.Size(f)) < 0)
                std::perror("unnamed");
            Link(fd, dir, "f" + std::to_string(f));
            ::close(fd);
        }
    });
}

void TwoThreads(const fs::path& root, const TShape& shape) {
    std::thread other([&] { Unnamed(root, shape, 1, 2); });
    Unnamed(root, shape, 0, 2);
    other.join();
}

#ifdef DORVANE_URING
// Waits for `count` completions; false where one failed.
bool Reap(io_uring& ring, int count, std::vector<int>* results) {
    bool whole = true;
    for (int i = 0; i < count; ++i) {
        io_uring_cqe* done = nullptr;
        if (io_uring_wait_cqe(&ring, &done) != 0)
            return false;
        if (results)
            (*results)[done->user_data] = done->res;
        whole = whole && done->res >= 0;
        io_uring_cqe_seen(&ring, done);
    }
    return whole;
}

bool Uring(const fs::path& root, const TShape& shape) {
    constexpr int Batch = 64;
    io_uring ring;
    if (io_uring_queue_init(4 * Batch, &ring, 0) != 0)
        return false;
    bool whole = true;
    EachFolder(root, shape, 0, 1, [&](int dir, int g) {
        for (int from = 0; from < FilesIn(shape, g); from += Batch) {
            const int n = std::min(Batch, FilesIn(shape, g) - from);
            std::vector<int> fds(n);
            std::vector<std::string> names(n), procs(n);
            for (int i = 0; i < n; ++i) {
                io_uring_sqe* op = io_uring_get_sqe(&ring);
                io_uring_prep_openat(op, dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
                op->user_data = static_cast<unsigned>(i);
            }
            io_uring_submit(&ring);
            whole = Reap(ring, n, &fds) && whole;
            for (int i = 0; i < n; ++i) {
                names[i] = "f" + std::to_string(from + i);
                procs[i] = "/proc/self/fd/" + std::to_string(fds[i]);
                // A write cut short breaks the chain: no link for a file not whole.
                io_uring_sqe* op = io_uring_get_sqe(&ring);
                io_uring_prep_write(op, fds[i], Bytes.data(),
                                    static_cast<unsigned>(shape.Size(from + i)), 0);
                op->flags |= IOSQE_IO_LINK;
                op = io_uring_get_sqe(&ring);
                io_uring_prep_linkat(op, AT_FDCWD, procs[i].c_str(), dir, names[i].c_str(),
                                     AT_SYMLINK_FOLLOW);
                if (i + 1 < n)
                    op->flags |= IOSQE_IO_LINK; // named in order
            }
            io_uring_submit(&ring);
            whole = Reap(ring, 2 * n, nullptr) && whole;
            for (int i = 0; i < n; ++i)
                io_uring_prep_close(io_uring_get_sqe(&ring), fds[i]);
            io_uring_submit(&ring);
            whole = Reap(ring, n, nullptr) && whole;
        }
    });
    io_uring_queue_exit(&ring);
    return whole;
}
#endif

void Clean(const fs::path& root) {
    fs::remove_all(root);
    ::sync();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: dorvane-create-bench DIR [FILES] [PER-FOLDER]\n");
        return 2;
    }
    TShape shape;
    if (argc > 2)
        shape.Files = std::atoi(argv[2]);
    if (argc > 3)
        shape.PerFolder = std::atoi(argv[3]);
    if (shape.Files <= 0 || shape.PerFolder <= 0) {
        std::fprintf(stderr, "dorvane-create-bench: FILES and PER-FOLDER are positive counts\n");
        return 2;
    }
    const fs::path root = fs::path(argv[1]) / "create-bench";
    const auto time = [&](const char* way, const std::function<bool()>& run) {
        Clean(root);
        fs::create_directories(root);
        const auto start = std::chrono::steady_clock::now();
        const bool ran = run();
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        if (ran)
            std::printf("%-12s %6.1f µs/file\n", way, took.count() / shape.Files);
        else
            std::printf("%-12s refused here\n", way);
        std::fflush(stdout);
    };
    std::printf("# %d files of 200 B to 4 KiB, %d a folder, under %s\n", shape.Files,
                shape.PerFolder, root.c_str());
    time("named", [&] { return Named(root, shape, 0, 1), true; });
    time("unnamed", [&] { return Unnamed(root, shape, 0, 1), true; });
    time("unnamed x2", [&] { return TwoThreads(root, shape), true; });
#ifdef DORVANE_URING
    time("io_uring", [&] { return Uring(root, shape); });
#else
    std::printf("io_uring     not built (liburing-dev missing)\n");
#endif
    Clean(root);
    return 0;
}
