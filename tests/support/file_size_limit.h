// A full device in a test: while the object lives, no file of the process
// may grow beyond the given size (a write past it fails with EFBIG instead
// of raising SIGXFSZ). The limit and the signal's handling come back when it
// goes.
#pragma once

#include <csignal>
#include <sys/resource.h>

class FILE_SIZE_LIMIT {
public:
    explicit FILE_SIZE_LIMIT(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &handler_);
        struct rlimit small = saved_;
        small.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FILE_SIZE_LIMIT() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        sigaction(SIGXFSZ, &handler_, nullptr);
    }
    FILE_SIZE_LIMIT(const FILE_SIZE_LIMIT&) = delete;
    FILE_SIZE_LIMIT& operator=(const FILE_SIZE_LIMIT&) = delete;
    // Whether the limit took effect.
    bool Set() const { return set_; }

private:
    struct rlimit saved_ {};
    struct sigaction handler_ {};
    bool set_ = false;
};
