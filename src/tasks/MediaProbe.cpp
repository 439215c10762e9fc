#include "tasks/MediaProbe.h"

#include "tasks/MediaInfoDll.h"
#include "tasks/TimeText.h"

#include <QFileInfo>
#include <QRegularExpression>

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
    // The recording's own date first; a container's creation time is the encoding's, which a camera
    // or phone writes when it films.
    QDateTime recorded;
    for (const wchar_t* parameter : {L"Recorded_Date", L"Encoded_Date", L"Tagged_Date"}) {
        recorded = ParseMediaDate(mediainfo::GetText(handle, mediainfo::StreamGeneral, 0, parameter));
        if (recorded.isValid())
            break;
    }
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
    probe.RecordedAt = recorded;
    return probe;
}

QDateTime ParseMediaDate(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^(UTC )?(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?"
                       "(?: ?(UTC|Z|[+-]\\d{2}:?\\d{2}))?$"));
    const QRegularExpressionMatch match = form.match(text.section(QStringLiteral(" / "), 0, 0).trimmed());
    if (!match.hasMatch())
        return {};
    const QDate date(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt());
    const QTime time(match.captured(5).toInt(), match.captured(6).toInt(), match.captured(7).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    const QString zone = match.captured(8);
    QDateTime at;
    if (!match.captured(1).isEmpty() || zone == QLatin1String("UTC") || zone == QLatin1String("Z")) {
        at = QDateTime(date, time, Qt::UTC);
    } else if (!zone.isEmpty()) {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.right(2).toInt();
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        at = QDateTime(date, time, Qt::OffsetFromUTC, sign * (hours * 3600 + minutes * 60));
    } else {
        at = QDateTime(date, time);
    }
    if (at.toSecsSinceEpoch() <= 0)
        return {};
    return at;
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
