// GoogleTest's own hook for platform adjustments, placed ahead of its
// include path in the 32-bit Windows build. The win32 thread model of the
// MinGW runtime has no std::mutex or std::condition_variable, which only
// GoogleTest's Notification needs (and only GoogleTest's own tests use it);
// this one waits by polling instead.
#ifndef TARNWICK_GTEST_CUSTOM_PORT_H
#define TARNWICK_GTEST_CUSTOM_PORT_H

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
public:
	Notification() : notified( false ) {}
	Notification( const Notification & ) = delete;
	Notification & operator=( const Notification & ) = delete;

	void Notify() { __atomic_store_n( &notified, true, __ATOMIC_RELEASE ); }
	void WaitForNotification() {
		while ( !__atomic_load_n( &notified, __ATOMIC_ACQUIRE ) ) {
		}
	}

private:
	bool notified;
};

}
}

#endif
