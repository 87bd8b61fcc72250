#include "app/CheckRunning.h"

#include "app/Main.h"
#include "platform/SingleInstance.h"

#include <QFileInfo>

namespace tavrolin {

THandOverResult HandOverToRunningInstance(TMainForm& Form, const QString& ArgumentText, const QString& SocketPath)
{
    const std::string Socket = SocketPath.isEmpty() ? DefaultInstanceSocketPath() : SocketPath.toStdString();
    auto* Instance = new TSingleInstance(Socket, &Form);
    if (Instance->Listen()) {
        Instance->OnReceive = [&Form](const std::string& Path) { return Form.ReceiveHandOver(Path); };
        return THandOverResult::hoContinue;
    }
    delete Instance;
    // Only a path is worth handing over; "*" and "**" ask this copy to do set-up work.
    if (ArgumentText.isEmpty() || ArgumentText == QStringLiteral("*") || ArgumentText == QStringLiteral("**"))
        return THandOverResult::hoContinue;
    const std::string Path = QFileInfo(ArgumentText).absoluteFilePath().toStdString();
    return HandOverPath(Socket, Path) ? THandOverResult::hoHandedOver : THandOverResult::hoContinue;
}

}  // namespace tavrolin
