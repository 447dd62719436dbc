// SPDX-License-Identifier: GPL-3.0-or-later
// velmaro-stallfs SOURCE MOUNTPOINT: a FUSE file system for tests that shows SOURCE at MOUNTPOINT,
// read-only but for renames (as "Par défaut" makes them), and does to its calls what it is told on
// its standard input, one command a line:
//   delay MS    every call waits MS milliseconds first (0: none)
//   stall       every call waits until "go" (a share that stops answering)
//   go          the calls waiting go on, and the next ones no longer wait
//   fail ERRNO  every read of a file or a folder fails with that errno (0: reads work again)
//   types 0|1   listings give no entry types (0: DT_UNKNOWN, as some shares do) or give them (1)
//   calls       answers the number of calls made so far instead of "ok"
//   kinds       answers them by kind: "getattr N readdir N open N read N rename N"
// Each file is opened in direct I/O, so that every read of the program reaches this process
// (no page cache in between) as it would reach a network share. It answers "ok" on its standard
// output once a command has taken effect. It runs in the foreground until unmounted or killed.
#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iostream>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace {

std::string source;

std::mutex lock;
std::condition_variable released;
bool stalled = false;
std::atomic<int> delayMs{0};
std::atomic<int> failWith{0};
std::atomic<long> calls{0};
std::atomic<bool> types{true};
enum Op { Getattr, Readdir, Open, Read, Rename, Ops };
std::atomic<long> byOp[Ops];

std::string real(const char *path)
{
    return source + path;
}

// Every call goes through here first.
void gate(Op op)
{
    ++calls;
    ++byOp[op];
    if (const int ms = delayMs.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    std::unique_lock locked(lock);
    released.wait(locked, [] { return !stalled; });
}

int doGetattr(const char *path, struct stat *st, fuse_file_info *)
{
    gate(Getattr);
    return ::lstat(real(path).c_str(), st) == 0 ? 0 : -errno;
}

int doReaddir(const char *path, void *buf, fuse_fill_dir_t fill, off_t, fuse_file_info *,
              fuse_readdir_flags)
{
    gate(Readdir);
    if (const int error = failWith.load())
        return -error;
    DIR *dir = ::opendir(real(path).c_str());
    if (!dir)
        return -errno;
    while (dirent *entry = ::readdir(dir)) {
        struct stat st = {};
        st.st_ino = entry->d_ino;
        st.st_mode = types ? mode_t(entry->d_type) << 12 : 0;
        if (fill(buf, entry->d_name, &st, 0, fuse_fill_dir_flags(0)))
            break;
    }
    ::closedir(dir);
    return 0;
}

int doOpen(const char *path, fuse_file_info *fi)
{
    gate(Open);
    if ((fi->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    const int fd = ::open(real(path).c_str(), fi->flags);
    if (fd < 0)
        return -errno;
    fi->fh = uint64_t(fd);
    fi->direct_io = 1;
    return 0;
}

int doRead(const char *, char *buf, size_t size, off_t offset, fuse_file_info *fi)
{
    gate(Read);
    if (const int error = failWith.load())
        return -error;
    const ssize_t n = ::pread(int(fi->fh), buf, size, offset);
    return n < 0 ? -errno : int(n);
}

int doRelease(const char *, fuse_file_info *fi)
{
    ::close(int(fi->fh));
    return 0;
}

// RENAME_NOREPLACE passed on: a rename never replaces a file here either.
int doRename(const char *from, const char *to, unsigned int flags)
{
    gate(Rename);
    return ::renameat2(AT_FDCWD, real(from).c_str(), AT_FDCWD, real(to).c_str(), flags) == 0
        ? 0
        : -errno;
}

int doStatfs(const char *path, struct statvfs *st)
{
    return ::statvfs(real(path).c_str(), st) == 0 ? 0 : -errno;
}

void control()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::string word = line.substr(0, line.find(' '));
        const int value =
            line.find(' ') == std::string::npos ? 0 : std::atoi(line.c_str() + line.find(' ') + 1);
        if (word == "delay") {
            delayMs = value;
        } else if (word == "fail") {
            failWith = value;
        } else if (word == "types") {
            types = value != 0;
        } else if (word == "stall" || word == "go") {
            std::lock_guard locked(lock);
            stalled = word == "stall";
            released.notify_all();
        } else if (word == "kinds") {
            std::printf("getattr %ld readdir %ld open %ld read %ld rename %ld\n",
                        byOp[Getattr].load(), byOp[Readdir].load(), byOp[Open].load(),
                        byOp[Read].load(), byOp[Rename].load());
            std::fflush(stdout);
            continue;
        } else if (word == "calls") {
            std::printf("%ld\n", calls.load());
            std::fflush(stdout);
            continue;
        }
        std::printf("ok\n");
        std::fflush(stdout);
    }
    // The test has gone: nothing waits any more.
    std::lock_guard locked(lock);
    stalled = false;
    released.notify_all();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmaro-stallfs SOURCE MOUNTPOINT\n");
        return 2;
    }
    source = argv[1];
    fuse_operations ops = {};
    ops.getattr = doGetattr;
    ops.readdir = doReaddir;
    ops.open = doOpen;
    ops.read = doRead;
    ops.release = doRelease;
    ops.statfs = doStatfs;
    ops.rename = doRename;
    std::thread(control).detach();
    // Foreground, one thread per call (a stalled call holds its own), the kernel's caches off;
    // not mounted read-only, for the renames (writes are refused by doOpen).
    char *args[] = {argv[0],
                    const_cast<char *>("-f"),
                    const_cast<char *>("-o"),
                    const_cast<char *>("default_permissions,attr_timeout=0,"
                                       "entry_timeout=0,negative_timeout=0"),
                    argv[2],
                    nullptr};
    return fuse_main(5, args, &ops, nullptr);
}
