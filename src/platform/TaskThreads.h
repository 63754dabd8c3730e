#pragma once
// A handful of tasks run at once, one thread each, for the passes that go
// through a whole capture (the analyses, the store's counts, the display's
// magnitude columns). The calling thread takes the first task and waits for
// the others, so the caller sees the work done when the call returns, as if
// it had run the tasks itself.
#include <functional>

/// Runs fn(0) .. fn(nTasks - 1) at once, fn(0) on the calling thread and the
/// others on threads of their own (on the calling thread too when no thread
/// can be started), and returns when all are done. Nothing runs for
/// nTasks <= 0. The tasks must not share what they write.
void RunOnThreads(int nTasks, const std::function<void(int i)>& fn);
