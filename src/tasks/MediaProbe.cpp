#include "tasks/MediaProbe.h"

#include "tasks/MediaInfoDll.h"
#include "tasks/TimeText.h"

#include <QFileInfo>

#include <cmath>

TMediaProbe ProbeMedia(const QString& path) {
    TMediaProbe probe;
    const QFileInfo info(path);
    // Only plain files are handed to the library: it would search a folder for media of its own.
    if (!info.isFile()) {
        probe.Failure = TProbeFailure::CannotOpen;
        return probe;
    }
    void* handle = MediaInfo_New();
    const bool opened = mediainfo::Open(handle, path);
    // The general stream's duration in milliseconds; this library answers "PlayTime" as well as
    // "Duration".
    const QString playTime = mediainfo::GetText(handle, mediainfo::StreamGeneral, 0, L"PlayTime");
    const QString width = mediainfo::GetText(handle, mediainfo::StreamVideo, 0, L"Width");
    const QString height = mediainfo::GetText(handle, mediainfo::StreamVideo, 0, L"Height");
    MediaInfo_Close(handle);
    MediaInfo_Delete(handle);

    bool numeric = false;
    const double milliseconds = playTime.toDouble(&numeric);
    if (!numeric || !std::isfinite(milliseconds) || milliseconds < 0) {
        if (info.size() == 0)
            probe.Failure = TProbeFailure::Empty;
        else
            probe.Failure = opened ? TProbeFailure::NoLength : TProbeFailure::CannotOpen;
        return probe;
    }
    // Sound alone cannot be joined into a video; it is refused now rather than when the job runs.
    if (width.isEmpty() && height.isEmpty()) {
        probe.Failure = TProbeFailure::NoPicture;
        return probe;
    }
    probe.LengthText = FormatTimeText(milliseconds / 1000);
    probe.FrameSize = width + QLatin1Char('x') + height;
    return probe;
}

QString ProbeFailureText(TProbeFailure failure) {
    switch (failure) {
    case TProbeFailure::Empty:
        return QStringLiteral("the file is empty");
    case TProbeFailure::CannotOpen:
        return QStringLiteral("the file cannot be opened");
    case TProbeFailure::NoLength:
        return QStringLiteral("the length of the video cannot be read");
    case TProbeFailure::NoPicture:
        return QStringLiteral("the file holds no picture");
    case TProbeFailure::None:
        break;
    }
    return QString();
}
