#pragma once

#include <QString>

namespace testing {

// What the mediainfo tool says of `path` for an --Inform template such as "General;%Format%".
QString MediaInfoText(const QString& path, const QString& inform);

} // namespace testing
