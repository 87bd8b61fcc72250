#include "platform/FileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QUrl>

namespace tavrolin {

bool ShowInFileManager(const std::string& Path)
{
    QDBusConnection Bus = QDBusConnection::sessionBus();
    if (!Bus.isConnected())
        return false;
    QDBusMessage Call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    Call << QStringList{QUrl::fromLocalFile(QString::fromStdString(Path)).toString()} << QString();
    const QDBusMessage Reply = Bus.call(Call, QDBus::Block, 3000);
    return Reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace tavrolin
