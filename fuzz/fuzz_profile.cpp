// The profile loader on arbitrary file bytes. The windows are made once, over a temporary program
// folder, on the offscreen platform with a desktop that answers every box at once. Each input is
// written as a profile and loaded into the Output Settings dialog; then the size text and the
// option text are built from it, once with the listed size and once with a manual one. A load must
// never show a box, and the option text must always begin with " -ovc ".

#include "FuzzCheck.h"
#include "app/Forms.h"
#include "app/Main.h"
#include "platform/Application.h"
#include "platform/Services.h"
#include "profiles/OutputSettings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// A desktop that never waits for anyone: every box is counted and answered with its first button.
class QuietServices final : public platform::Services {
public:
    int boxes = 0;

    platform::MsgButton messageBox(QWidget*, const QString&, const QString&, platform::MsgIcon,
                                   platform::MsgButtons buttons) override {
        ++boxes;
        for (const platform::MsgButton button : {platform::Ok, platform::Yes, platform::No, platform::Cancel})
            if (buttons & button)
                return button;
        return platform::NoButton;
    }
    QStringList openFileNames(QWidget*, const platform::OpenFilesRequest&) override { return {}; }
    QString saveFileName(QWidget*, const platform::SaveFileRequest&) override { return {}; }
    std::optional<QString> chooseFolder(QWidget*, const QString&, const QString&) override { return std::nullopt; }
    void shellOpen(QWidget*, const QString&) override {}
    void powerOff() override {}
};

struct Program {
    QTemporaryDir folder{QDir(QStringLiteral("/dev/shm")).exists()
                             ? QStringLiteral("/dev/shm/tessaly-fuzz-profile-XXXXXX")
                             : QDir::tempPath() + QStringLiteral("/tessaly-fuzz-profile-XXXXXX")};
    QuietServices services;
    std::unique_ptr<TForms> forms;
    QString profilePath;
};

Program* program = nullptr;

} // namespace

// Fontconfig keeps what it allocates when the first text is measured; that is no leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    // The application and the windows live as long as the process, as in the program.
    new platform::TApplication(*argc, *argv);
    program = new Program;
    platform::installServices(&program->services);
    fuzz::require(program->folder.isValid() && QDir(program->folder.path()).mkdir(QStringLiteral("Profiles")),
                  "the temporary program folder cannot be made");
    program->forms = std::make_unique<TForms>(CreateForms(program->folder.filePath(QStringLiteral("Tessaly")), {}));
    program->profilePath = program->folder.filePath(QStringLiteral("Profiles/Fuzz.bpf"));
    std::atexit([] { program->folder.remove(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        QFile file(program->profilePath);
        fuzz::require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                          file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size),
                      "the profile cannot be written");
    }
    TMainForm& main = *program->forms->MainForm;
    TopSettingForm& dialog = *program->forms->opSettingForm;
    program->services.boxes = 0;
    // The size mode is no part of a profile; every input starts from the one a new window has.
    dialog.rdbSelectSize->setChecked(true);
    dialog.LoadProfile(program->profilePath);
    fuzz::require(program->services.boxes == 0, "loading a profile showed a box");
    fuzz::require(dialog.CurrentProfilePath == program->profilePath, "the loaded profile is not the current one");
    fuzz::require(dialog.OutputExtension.startsWith(QLatin1Char('.')), "the output extension has no dot");

    for (const bool listed : {true, false}) {
        (listed ? dialog.rdbSelectSize : dialog.rdbManualSize)->setChecked(true);
        dialog.edtWidth->setText(QStringLiteral("720"));
        dialog.edtHeight->setText(QStringLiteral("576"));
        const QString size = main.BuildOutputSize(program->profilePath);
        fuzz::require(listed || size == QStringLiteral("720:576"), "the manual size is not the size text");
        const QString options = main.BuildEncoderOptions(program->profilePath);
        fuzz::require(options.startsWith(QStringLiteral(" -ovc ")), "the option text does not begin with \" -ovc \"");
    }
    fuzz::require(program->services.boxes == 0, "building the options showed a box");
    QCoreApplication::sendPostedEvents();
    return 0;
}
