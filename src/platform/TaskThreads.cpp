#include "platform/TaskThreads.h"

#include <system_error>
#include <thread>
#include <vector>

void RunOnThreads(int nTasks, const std::function<void(int i)>& fn) {
    if (nTasks <= 0) return;
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(nTasks - 1));
    int nLocal = 1; // task 0, and any a thread could not be started for
    for (int i = 1; i < nTasks; ++i) {
        try {
            threads.emplace_back([&fn, i] { fn(i); });
        } catch (const std::system_error&) {
            break; // no more threads: the rest run here
        }
        nLocal = i + 1;
    }
    fn(0);
    for (int i = nLocal; i < nTasks; ++i)
        fn(i);
    for (std::thread& t : threads)
        t.join();
}
