#include "support/MediaInfoTool.h"

#include <QProcess>

namespace testing {

QString MediaInfoText(const QString& path, const QString& inform) {
    QProcess tool;
    tool.start(QStringLiteral("mediainfo"), {QStringLiteral("--Inform=") + inform, path});
    tool.waitForFinished(60000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

} // namespace testing
