// Annotations for clang's thread-safety analysis (-Wthread-safety): which lock guards a member,
// which functions need a lock held. The clang build checks them; other compilers ignore them.
// See docs/design.md, "Thread rules".
#pragma once

#if defined(__clang__)
#define SUITE_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define SUITE_THREAD_ANNOTATION(x)
#endif

// A type that is a lock.
#define CAPABILITY(name) SUITE_THREAD_ANNOTATION(capability(name))
// An RAII type that holds a lock for its lifetime.
#define SCOPED_CAPABILITY SUITE_THREAD_ANNOTATION(scoped_lockable)
// The member is read and written only with `lock` held.
#define GUARDED_BY(lock) SUITE_THREAD_ANNOTATION(guarded_by(lock))
// The pointee is read and written only with `lock` held.
#define PT_GUARDED_BY(lock) SUITE_THREAD_ANNOTATION(pt_guarded_by(lock))
// The caller must hold the lock(s).
#define REQUIRES(...) SUITE_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// The caller must not hold the lock(s) (the function takes them itself).
#define EXCLUDES(...) SUITE_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) SUITE_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) SUITE_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) SUITE_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define RETURN_CAPABILITY(x) SUITE_THREAD_ANNOTATION(lock_returned(x))
// For the few places the analysis cannot follow; say why beside it.
#define NO_THREAD_SAFETY_ANALYSIS SUITE_THREAD_ANNOTATION(no_thread_safety_analysis)

#include <mutex>

namespace platform {

// A std::mutex the analysis knows as a lock.
class CAPABILITY("mutex") Mutex {
public:
    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }
    bool try_lock() TRY_ACQUIRE(true) { return mutex_.try_lock(); }

private:
    friend class MutexLock;
    std::mutex mutex_;
};

// Holds a Mutex for its lifetime (or until unlock()); native() serves condition variables.
class SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& m) ACQUIRE(m) : lock_(m.mutex_) {}
    ~MutexLock() RELEASE() {}
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    void lock() ACQUIRE() { lock_.lock(); }
    void unlock() RELEASE() { lock_.unlock(); }
    std::unique_lock<std::mutex>& native() { return lock_; }

private:
    std::unique_lock<std::mutex> lock_;
};

} // namespace platform
