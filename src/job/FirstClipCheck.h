#pragma once

#include "job/EncoderRun.h"
#include "job/Job.h"
#include "protocol/CopyForms.h"

#include <QList>
#include <QString>

#include <optional>

// A profile of the list that copies the clips' own streams: its name and the extension of what it
// writes (".mkv").
struct CopyProfile {
    QString name;
    QString extension;
};

// The message that stops a copying job at Start, before any long work, when a file of
// `outputExtension` cannot hold the first clip's streams as they are: it names the clip, the codec and
// the copying profile of `copyProfiles` to choose instead (or a re-encoding one when none fits).
std::optional<JobMessage> CopyRefusal(const QString& firstClip, const copy_forms::Codecs& codecs,
                                      const QString& outputExtension, const QList<CopyProfile>& copyProfiles);

// Asks the encoder which codecs a clip holds (kelto -identify), without waiting for it.
class FirstClipCheck : public QObject {
    Q_OBJECT

public:
    explicit FirstClipCheck(QObject* parent = nullptr);

    void start(const QString& encoder, const QString& clip);

signals:
    // The clip's codecs; none when the encoder could not tell, and the conversion will say why.
    void identified(const std::optional<copy_forms::Codecs>& codecs);

private:
    EncoderRun m_run{this};
    QByteArray m_output;
};
