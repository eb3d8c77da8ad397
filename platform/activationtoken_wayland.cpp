/*
 * Gets an activation token over a private Wayland connection in two waits under one deadline:
 * first for the registry's globals, then for the token. The listeners write what they receive into
 * an Asking on the requesting function's stack, reached through the user-data pointer. They run
 * inside dispatchUntil on the calling thread, so that state needs no lock.
 */
#include "platform/activationtoken.h"

#include "xdg-activation-v1-client-protocol.h"

#include <QDeadlineTimer>

#include <wayland-client.h>

#include <cerrno>
#include <cstring>
#include <poll.h>

namespace platform {
namespace {

struct Asking {
    xdg_activation_v1 *activation = nullptr;
    QByteArray token;
    bool done = false;
};

void announced(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *asking = static_cast<Asking *>(data);
    if (!asking->activation && std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
        asking->activation =
            static_cast<xdg_activation_v1 *>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}

// The listener still needs this entry: libwayland aborts on an event whose handler is null.
void withdrawn(void *, wl_registry *, uint32_t) {}

const wl_registry_listener kRegistryListener = {announced, withdrawn};

void granted(void *data, xdg_activation_token_v1 *, const char *token)
{
    auto *asking = static_cast<Asking *>(data);
    // Copied, because the string belongs to the event and does not outlive this call.
    asking->token = QByteArray(token);
    asking->done = true;
}

const xdg_activation_token_v1_listener kTokenListener = {granted};

// Runs the compositor's answers to what was sent until `until` holds, the
// deadline passes or the connection fails; false unless `until` held.
template <typename Until>
bool dispatchUntil(wl_display *display, const QDeadlineTimer &deadline, Until until)
{
    while (!until()) {
        if (wl_display_dispatch_pending(display) < 0)
            return false;
        // Events already queued may have met the condition; polling now could wait for data that
        // never comes.
        if (until())
            return true;
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0)
                return false;
        }
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            // A successful prepare_read must be paired with a read or a cancel, so each early exit
            // cancels.
            wl_display_cancel_read(display);
            return false;
        }
        pollfd ready = {wl_display_get_fd(display), POLLIN, 0};
        // Zero once the deadline has passed, which counts as a time-out. A timeoutMs of -1 gives
        // -1 here and ends the same way, not in an endless wait.
        const int left = int(deadline.remainingTime());
        const int polled = left > 0 ? ::poll(&ready, 1, left) : 0;
        if (polled <= 0) {
            wl_display_cancel_read(display);
            if (polled < 0 && errno == EINTR)
                continue;
            return false;
        }
        // This only queues the events; their handlers run at the top of the next round.
        if (wl_display_read_events(display) < 0)
            return false;
    }
    return true;
}

}  // namespace

QByteArray requestActivationToken(const QByteArray &appId, int timeoutMs)
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return {};
    // Shared by both waits: of 500 ms, a registry answer after 200 leaves 300 for the token.
    const QDeadlineTimer deadline(timeoutMs);
    Asking asking;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &asking);
    // The globals come with the answer to a sync sent after the registry.
    bool listed = false;
    wl_callback *sync = wl_display_sync(display);
    static const wl_callback_listener kSynced = {[](void *data, wl_callback *, uint32_t) { *static_cast<bool *>(data) = true; }};
    wl_callback_add_listener(sync, &kSynced, &listed);
    const bool ready = dispatchUntil(display, deadline, [&listed] { return listed; });
    wl_callback_destroy(sync);
    if (ready && asking.activation) {
        xdg_activation_token_v1 *asked = xdg_activation_v1_get_activation_token(asking.activation);
        xdg_activation_token_v1_add_listener(asked, &kTokenListener, &asking);
        if (!appId.isEmpty())
            xdg_activation_token_v1_set_app_id(asked, appId.constData());
        xdg_activation_token_v1_commit(asked);
        // The result can be ignored: after a time-out or failure `done` is still false, and the
        // return below gives an empty array.
        dispatchUntil(display, deadline, [&asking] { return asking.done; });
        xdg_activation_token_v1_destroy(asked);
    }
    // Outside the block above, since the global may have been bound even though the sync was not
    // answered in time.
    if (asking.activation)
        xdg_activation_v1_destroy(asking.activation);
    wl_registry_destroy(registry);
    wl_display_flush(display);
    wl_display_disconnect(display);
    return asking.done ? asking.token : QByteArray();
}

}  // namespace platform
