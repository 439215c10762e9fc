#include "support/MediaInfoTool.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace testing {

QString MediaInfoText(const QString& path, const QString& inform) {
    QProcess tool;
    // The tool turns its argument into a wide path with the locale's character set; under UTF-8 every
    // name reaches its file, whatever locale the tests run in.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("mediainfo"), {QStringLiteral("--Inform=") + inform, path});
    tool.waitForFinished(60000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

} // namespace testing
