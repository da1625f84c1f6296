#include "transport/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace vornix {
namespace {

// The kernel's sched_attr (the C library has no wrapper for the call).
struct SchedulingAttributes {
  uint32_t size = sizeof(SchedulingAttributes);
  uint32_t policy = 0;  // SCHED_OTHER
  uint64_t flags = 0;
  int32_t nice = 0;
  uint32_t priority = 0;
  uint64_t runtimeNs = 0;  // for SCHED_OTHER: the slice asked for, 0 for the default
  uint64_t deadlineNs = 0;
  uint64_t periodNs = 0;
  uint32_t utilMin = 0;
  uint32_t utilMax = 0;
};

}  // namespace

namespace {

// The call sets the nice value too: the thread's own is kept.
void SetSlice(uint64_t sliceNs) {
  SchedulingAttributes attributes;
  errno = 0;
  attributes.nice = getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
  if (errno != 0) return;
  attributes.runtimeNs = sliceNs;
  syscall(SYS_sched_setattr, 0, &attributes, 0u);
}

}  // namespace

void RaiseThisThread(int niceSteps) {
  const id_t self = id_t(syscall(SYS_gettid));
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, self);
  if (errno != 0) return;
  setpriority(PRIO_PROCESS, self, nice - niceSteps);
  SetSlice(kShortSliceNs);
}

void UseShortSlice(bool on) { SetSlice(on ? kShortSliceNs : 0); }

uint64_t ThisThreadSliceNs() {
  SchedulingAttributes attributes;
  if (syscall(SYS_sched_getattr, 0, &attributes, unsigned(sizeof attributes), 0u) != 0) return 0;
  return attributes.runtimeNs;
}

}  // namespace vornix
