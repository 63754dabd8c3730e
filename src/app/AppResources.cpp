#include "app/AppResources.h"

#include <QtGlobal>

#include <atomic>

// Outside any namespace, as the resource macro requires.
static void InitIconsResource() {
    Q_INIT_RESOURCE(icons);
}

void InitAppResources() {
    static std::atomic<bool> s_bDone{false};
    if (!s_bDone.exchange(true)) InitIconsResource();
}
