/*
 * Decides, before a copying job's long work, whether the chosen container can take the first
 * clip's streams unchanged. FirstClipCheck learns those streams by running the encoder with
 * -identify and collecting every chunk of its output into one buffer. Only when that run exits
 * with code 0 is the buffer parsed line by line into codecs. CopyRefusal then turns codecs that do
 * not fit into a message naming a profile to use instead.
 */
#include "job/FirstClipCheck.h"

#include "base/Paths.h"
#include "base/ProgramInfo.h"

#include <QFileInfo>

std::optional<JobMessage> CopyRefusal(const QString& firstClip, const copy_forms::Codecs& codecs,
                                      const QString& outputExtension, const QList<CopyProfile>& copyProfiles) {
    // Drops the leading dot and lowercases, so ".MKV" becomes "mkv".
    const auto extension = [](const QString& dotted) {
        return dotted.mid(1).toLower().toStdString();
    };
    if (copy_forms::holds(extension(outputExtension), codecs.video, codecs.audio))
        return std::nullopt;
    // An empty audio name tests the video alone; if the video fits, the sound is what the
    // container refuses, otherwise the video is named.
    const bool videoFits = copy_forms::holds(extension(outputExtension), codecs.video, std::string());
    const QString codec = videoFits ? QString::fromStdString(codecs.audio) + QStringLiteral(" sound")
                                    : QString::fromStdString(codecs.video) + QStringLiteral(" video");
    QString instead = QStringLiteral("a profile that re-encodes");
    // The first listed profile whose extension holds both streams is suggested; without one, the
    // generic re-encoding advice stays.
    for (const CopyProfile& profile : copyProfiles) {
        if (copy_forms::holds(extension(profile.extension), codecs.video, codecs.audio)) {
            instead = QStringLiteral("the profile \"%1\"").arg(profile.name);
            break;
        }
    }
    return JobMessage{QStringLiteral("The first video \"%1\" holds %2, which a %3 file cannot hold without "
                                     "re-encoding. Please choose %4 instead.")
                          .arg(FileNamePart(firstClip), codec, outputExtension, instead),
                      QStringLiteral("Choose Another Profile"), platform::MsgIcon::Information};
}

FirstClipCheck::FirstClipCheck(QObject* parent) : QObject(parent) {
    connect(&m_run, &EncoderRun::chunk, this, [this](const QByteArray& bytes) { m_output += bytes; });
    connect(&m_run, &EncoderRun::ended, this, [this](EncoderRun::Outcome outcome) {
        std::optional<copy_forms::Codecs> codecs;
        if (outcome == EncoderRun::Outcome::Exited)
            for (const QByteArray& line : m_output.split('\n'))
                if (const auto named = copy_forms::parseCodecs(line.toStdString()))
                    codecs = named;
        emit identified(codecs);
    });
}

void FirstClipCheck::start(const QString& encoder, const QString& clip) {
    m_output.clear();
    m_run.start(encoder, {clip, QStringLiteral("-identify")});
}
