#pragma once
// Keeps the desktop's screen saver and screen blanking away while it lives, through the
// freedesktop ScreenSaver service on the session bus. Without that service it does
// nothing: a missing screen-saver service is no error for the caller.

#include <QDBusConnection>
#include <QString>

#include <memory>

namespace tavrolin {

class TScreenSaverInhibitor {
public:
    explicit TScreenSaverInhibitor(const QString& Reason,
                                   const QDBusConnection& Bus = QDBusConnection::sessionBus());
    ~TScreenSaverInhibitor();
    TScreenSaverInhibitor(const TScreenSaverInhibitor&) = delete;
    TScreenSaverInhibitor& operator=(const TScreenSaverInhibitor&) = delete;

private:
    // Shared with the pending call, which may answer after the inhibitor is gone.
    struct TRequest;
    std::shared_ptr<TRequest> Request;
};

}  // namespace tavrolin
