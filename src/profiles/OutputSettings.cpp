#include "profiles/OutputSettings.h"

#include "platform/Services.h"
#include "prefs/IniFile.h"
#include "profiles/ProfileSections.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <vector>

namespace {
constexpr int OutputSettingsClientWidth = 413;
constexpr int OutputSettingsClientHeight = 473;
// A profile that claims more choices than this is broken; reading billions of captions would
// freeze the window.
constexpr int MaxChoices = 4096;
// Room in an open list beside the widest caption for its frame, item padding and scroll bar.
constexpr int PopupMargin = 40;
// However long a caption, an open list stays narrower than a small screen.
constexpr int MaxPopupWidth = 640;

QComboBox* makeBox(QWidget* parent, const char* name, const QString& section, bool editable, const QRect& geometry) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(editable);
    if (editable)
        box->setInsertPolicy(QComboBox::NoInsert);
    // The section name is the box's hint; the description rule finds the box's section through it.
    box->setToolTip(section);
    box->setAccessibleName(section);
    box->setGeometry(geometry);
    return box;
}
} // namespace

TopSettingForm::TopSettingForm(QWidget* mainWindow)
    : TDialogForm(mainWindow, QStringLiteral("Output Settings"), OutputSettingsClientWidth,
                  OutputSettingsClientHeight) {
    setObjectName(QStringLiteral("opSettingForm"));
    FormCreate();
}

void TopSettingForm::FormCreate() {
    QLabel* labVcodec = MakeLabel(this, nullptr, QStringLiteral("Video Codec: "), 16, 27);
    cmbVcodec = makeBox(this, "cmbVcodec", profile::VideoCodec, false, {87, 24, 303, 21});
    QLabel* labVbitrate = MakeLabel(this, nullptr, QStringLiteral("Video Bitrate:"), 20, 60);
    cmbVbitrate = makeBox(this, "cmbVbitrate", profile::VideoBitrate, true, {87, 56, 96, 21});
    MakeLabel(this, nullptr, QStringLiteral("kbit"), 185, 60);
    QLabel* labAspect = MakeLabel(this, nullptr, QStringLiteral("Aspect:"), 225, 60);
    cmbAspect = makeBox(this, "cmbAspect", profile::Aspect, false, {268, 56, 120, 21});

    gpbOutputSize = new QGroupBox(QStringLiteral("Output Size"), this);
    gpbOutputSize->setObjectName(QStringLiteral("gpbOutputSize"));
    gpbOutputSize->setAccessibleName(gpbOutputSize->title());
    gpbOutputSize->setGeometry(12, 94, 381, 105);
    rdbSelectSize = new QRadioButton(gpbOutputSize);
    rdbSelectSize->setObjectName(QStringLiteral("rdbSelectSize"));
    rdbSelectSize->setAccessibleName(QStringLiteral("Listed size"));
    rdbSelectSize->setGeometry(16, 29, 25, 17);
    rdbSelectSize->setChecked(true);
    cmbVideoSize = makeBox(gpbOutputSize, "cmbVideoSize", profile::VideoSize, false, {48, 26, 297, 21});
    rdbManualSize = new QRadioButton(QStringLiteral("Manual"), gpbOutputSize);
    rdbManualSize->setObjectName(QStringLiteral("rdbManualSize"));
    rdbManualSize->setAccessibleName(QStringLiteral("Manual"));
    rdbManualSize->setGeometry(16, 66, 57, 17);
    QLabel* labWidth = MakeLabel(gpbOutputSize, nullptr, QStringLiteral("Width:"), 88, 68);
    edtWidth = new QLineEdit(gpbOutputSize);
    edtWidth->setObjectName(QStringLiteral("edtWidth"));
    edtWidth->setAccessibleName(QStringLiteral("Width:"));
    edtWidth->setGeometry(128, 65, 70, 21);
    QLabel* labHeight = MakeLabel(gpbOutputSize, nullptr, QStringLiteral("Height:"), 237, 68);
    edtHeight = new QLineEdit(gpbOutputSize);
    edtHeight->setObjectName(QStringLiteral("edtHeight"));
    edtHeight->setAccessibleName(QStringLiteral("Height:"));
    edtHeight->setGeometry(275, 65, 70, 21);

    QLabel* labAcodec = MakeLabel(this, nullptr, QStringLiteral("Audio Codec:"), 19, 220);
    cmbAcodec = makeBox(this, "cmbAcodec", profile::AudioCodec, false, {87, 216, 306, 21});

    panLavc = new QWidget(this);
    panLavc->setObjectName(QStringLiteral("panLavc"));
    panLavc->setGeometry(6, 251, 377, 39);
    QLabel* labAbitrate = MakeLabel(panLavc, nullptr, QStringLiteral("Audio Bitrate:"), 12, 15);
    cmbAbitrate = makeBox(panLavc, "cmbAbitrate", profile::AudioBitrate, true, {79, 12, 112, 21});
    MakeLabel(panLavc, nullptr, QStringLiteral("Kbps"), 192, 15);

    // Both panels take the same place; the audio codec decides which one shows.
    panMP3 = new QWidget(this);
    panMP3->setObjectName(QStringLiteral("panMP3"));
    panMP3->setGeometry(6, 251, 377, 46);
    labVBR = MakeLabel(panMP3, "labVBR", QStringLiteral("Encode To:"), 16, 15);
    cmbEncodeTo = makeBox(panMP3, "cmbEncodeTo", profile::Mp3Encode, false, {79, 12, 113, 21});
    labQuality = MakeLabel(panMP3, "labQuality", QStringLiteral("Quality:"), 207, 15);
    cmbQuality = makeBox(panMP3, "cmbQuality", profile::VbrQuality, false, {248, 12, 113, 21});
    // The bitrate box and its label stand over the quality box and its label.
    labBitrate = MakeLabel(panMP3, "labBitrate", QStringLiteral("Bitrate:"), 210, 15);
    cmbBitrate = makeBox(panMP3, "cmbBitrate", profile::AbrCbrBitrate, true, {248, 12, 113, 21});
    labBitrate->hide();
    cmbBitrate->hide();

    QLabel* labChannels = MakeLabel(this, nullptr, QStringLiteral("Channels:"), 33, 307);
    cmbChannels = makeBox(this, "cmbChannels", profile::Channels, false, {84, 304, 130, 21});
    QLabel* labSrate = MakeLabel(this, nullptr, QStringLiteral("Sample Rate:"), 227, 306);
    cmbSrate = makeBox(this, "cmbSrate", profile::SampleRate, true, {294, 303, 81, 21});
    MakeLabel(this, nullptr, QStringLiteral("HZ"), 378, 307);

    gpbDecription = new QGroupBox(QStringLiteral("Decription"), this);
    gpbDecription->setObjectName(QStringLiteral("gpbDecription"));
    gpbDecription->setAccessibleName(gpbDecription->title());
    gpbDecription->setGeometry(16, 336, 377, 90);
    memDescription = new QPlainTextEdit(gpbDecription);
    memDescription->setObjectName(QStringLiteral("memDescription"));
    memDescription->setAccessibleName(QStringLiteral("Decription"));
    memDescription->setGeometry(7, 17, 362, 67);
    memDescription->setReadOnly(true);
    memDescription->setFrameShape(QFrame::NoFrame);
    QPalette palette = memDescription->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    memDescription->setPalette(palette);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAccessibleName(QStringLiteral("OK"));
    btnOK->setGeometry(208, 437, 75, 25);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAccessibleName(QStringLiteral("Cancel"));
    btnCancel->setGeometry(304, 437, 75, 25);
    btnCancel->setAutoDefault(false);

    labVcodec->setBuddy(cmbVcodec);
    labVbitrate->setBuddy(cmbVbitrate);
    labAspect->setBuddy(cmbAspect);
    labWidth->setBuddy(edtWidth);
    labHeight->setBuddy(edtHeight);
    labAcodec->setBuddy(cmbAcodec);
    labAbitrate->setBuddy(cmbAbitrate);
    labVBR->setBuddy(cmbEncodeTo);
    labQuality->setBuddy(cmbQuality);
    labBitrate->setBuddy(cmbBitrate);
    labChannels->setBuddy(cmbChannels);
    labSrate->setBuddy(cmbSrate);
    // Where the window font is wider than the layout was drawn for, a label gives way to the left
    // rather than run under its box.
    for (QLabel* label : findChildren<QLabel*>())
        if (QWidget* buddy = label->buddy(); buddy && label->geometry().right() >= buddy->x() - 2)
            label->move(std::max(2, buddy->x() - 3 - label->width()), label->y());
    rdbManualSize->resize(std::max(rdbManualSize->width(), rdbManualSize->sizeHint().width()), rdbManualSize->height());

    const QList<QWidget*> order = {cmbVcodec,  cmbVbitrate, cmbAspect, rdbSelectSize,  cmbVideoSize, rdbManualSize,
                                   edtWidth,   edtHeight,   cmbAcodec, cmbAbitrate,    cmbEncodeTo,  cmbQuality,
                                   cmbBitrate, cmbChannels, cmbSrate,  memDescription, btnOK,        btnCancel};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    for (QComboBox* box : SettingBoxes()) {
        box->installEventFilter(this);
        if (box == cmbAcodec)
            connect(box, &QComboBox::currentIndexChanged, this, &TopSettingForm::cmbAcodecChange);
        else if (box == cmbEncodeTo)
            connect(box, &QComboBox::currentIndexChanged, this, &TopSettingForm::cmbEncodeToChange);
        else
            connect(box, &QComboBox::currentIndexChanged, this, [this, box] { cmbVcodecChange(box); });
        if (box->isEditable())
            connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, box] { cmbVcodecChange(box); });
    }
    connect(btnOK, &QPushButton::clicked, this, &TopSettingForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TopSettingForm::btnCancelClick);

    // Until a profile is loaded the codec box is empty, which shows the plain audio panel.
    ShowAudioPanel();
}

QList<QComboBox*> TopSettingForm::SettingBoxes() const {
    // The order in which a profile fills them.
    return {cmbVcodec,  cmbVideoSize, cmbVbitrate, cmbAspect, cmbAcodec,  cmbEncodeTo,
            cmbQuality, cmbBitrate,   cmbAbitrate, cmbSrate,  cmbChannels};
}

void TopSettingForm::LoadProfile(const QString& path) {
    if (!QFileInfo(path).isFile())
        return;
    CurrentProfilePath = path;
    const TIniFile ini(path);
    OutputExtension = QLatin1Char('.') + ini.ReadString(profile::MainSection, profile::TypeKey, profile::DefaultType);
    for (QComboBox* box : SettingBoxes()) {
        FillFromSection(box, ini);
        if (box == cmbAcodec)
            cmbAcodecChange();
        else if (box == cmbEncodeTo)
            cmbEncodeToChange();
    }
}

void TopSettingForm::FillFromSection(QComboBox* box, const TIniFile& profile) {
    const QSignalBlocker blocker(box);
    const QString section = box->toolTip();
    const int items = std::min(profile.ReadInteger(section, profile::ItemsKey, 0), MaxChoices);
    box->clear();
    int widest = 0;
    for (int n = 0; n < items; ++n) {
        box->addItem(profile.ReadString(section, profile::CaptionKey + QString::number(n), QString()));
        widest = std::max(widest, box->fontMetrics().horizontalAdvance(box->itemText(n)));
    }
    // The boxes keep their places; a caption longer than its box reads in full in the open list.
    box->view()->setMinimumWidth(std::min(widest + PopupMargin, MaxPopupWidth));
    const int index = profile.ReadInteger(section, profile::IndexKey, -1);
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
    if (box->isEditable() && box->currentIndex() < 0)
        box->setEditText(QString());
}

OutputSettingsState TopSettingForm::CurrentState() const {
    OutputSettingsState state;
    state.videoCodec = cmbVcodec->currentIndex();
    state.videoBitrate = cmbVbitrate->currentText();
    state.aspect = cmbAspect->currentIndex();
    state.selectSize = rdbSelectSize->isChecked();
    state.videoSize = cmbVideoSize->currentIndex();
    state.width = edtWidth->text();
    state.height = edtHeight->text();
    state.audioCodec = cmbAcodec->currentIndex();
    state.audioCodecText = cmbAcodec->currentText();
    state.audioBitrate = cmbAbitrate->currentText();
    state.mp3Encode = cmbEncodeTo->currentIndex();
    state.vbrQuality = cmbQuality->currentIndex();
    state.abrCbrBitrate = cmbBitrate->currentIndex();
    state.channels = cmbChannels->currentIndex();
    state.sampleRate = cmbSrate->currentText();
    return state;
}

void TopSettingForm::DescribeBox(QComboBox* box) {
    const QString description =
        CurrentProfilePath.isEmpty()
            ? QString()
            : TIniFile(CurrentProfilePath).ReadString(box->toolTip(), profile::DescriptionKey, QString());
    memDescription->setPlainText(description + QStringLiteral("\nCurrent Value: ") + box->currentText());
}

void TopSettingForm::cmbVcodecEnter(QComboBox* box) {
    DescribeBox(box);
}

void TopSettingForm::cmbVcodecChange(QComboBox* box) {
    DescribeBox(box);
}

void TopSettingForm::ShowAudioPanel() {
    const bool mp3 = cmbAcodec->currentText() == QStringLiteral("MP3");
    panMP3->setVisible(mp3);
    panLavc->setVisible(!mp3);
}

void TopSettingForm::ShowEncodeModeBox() {
    const bool quality = cmbEncodeTo->currentIndex() == 0;
    labQuality->setVisible(quality);
    cmbQuality->setVisible(quality);
    labBitrate->setVisible(!quality);
    cmbBitrate->setVisible(!quality);
}

void TopSettingForm::cmbAcodecChange() {
    ShowAudioPanel();
    DescribeBox(cmbAcodec);
}

void TopSettingForm::cmbEncodeToChange() {
    ShowEncodeModeBox();
    DescribeBox(cmbEncodeTo);
}

void TopSettingForm::btnOKClick() {
    const auto fail = [this](const QString& title, const QString& text, QWidget* focus) {
        platform::MessageBox(this, text, title, platform::MsgIcon::Information, platform::Ok);
        focus->setFocus();
    };
    const auto whole = [](const QString& text) {
        return ParseWholeNumber(text).has_value();
    };
    const bool manual = rdbManualSize->isChecked();
    if (!whole(cmbVbitrate->currentText()))
        return fail(QStringLiteral("Invalid Video Bitrate"), QStringLiteral("The video bitrate is invalid."),
                    cmbVbitrate);
    if (manual && !whole(edtWidth->text()))
        return fail(QStringLiteral("Invalid Width"), QStringLiteral("The output width is invalid."), edtWidth);
    if (manual && !whole(edtHeight->text()))
        return fail(QStringLiteral("Invalid Height"), QStringLiteral("The output height is invalid."), edtHeight);
    if (!whole(cmbSrate->currentText()))
        return fail(QStringLiteral("Invalid Sample Rate"), QStringLiteral("The sample rate is invalid."), cmbSrate);
    if (!whole(cmbAbitrate->currentText()))
        return fail(QStringLiteral("Invalid Audio Bitrate"), QStringLiteral("The Audio bitrate is invalid."),
                    cmbAbitrate);
    if (ExceedsMp2Bitrate(cmbAcodec->currentText(), cmbAbitrate->currentText())) {
        fail(QStringLiteral("Invalid Audio Bitrate"),
             QStringLiteral("The maximum value of audio bitrate for MP2 codec is 128"), cmbAbitrate);
        // Corrected after the message, so the box still shows what the user typed while it is read.
        cmbAbitrate->setEditText(QString::number(Mp2MaxBitrate));
        return;
    }
    hide();
}

void TopSettingForm::btnCancelClick() {
    hide();
    RestoreSnapshot(m_snapshot);
}

TopSettingForm::Snapshot TopSettingForm::TakeSnapshot() const {
    return {cmbVcodec->currentIndex(),
            cmbVbitrate->currentText(),
            cmbAspect->currentIndex(),
            rdbSelectSize->isChecked(),
            cmbVideoSize->currentIndex(),
            rdbManualSize->isChecked(),
            edtWidth->text(),
            edtHeight->text(),
            cmbAcodec->currentIndex(),
            cmbAbitrate->currentText(),
            cmbEncodeTo->currentIndex(),
            cmbQuality->currentIndex(),
            cmbBitrate->currentText(),
            cmbChannels->currentIndex(),
            cmbSrate->currentText()};
}

void TopSettingForm::RestoreSnapshot(const Snapshot& snapshot) {
    std::vector<QSignalBlocker> blockers;
    const QList<QComboBox*> boxes = SettingBoxes();
    blockers.reserve(boxes.size());
    for (QComboBox* box : boxes)
        blockers.emplace_back(box);
    cmbVcodec->setCurrentIndex(snapshot.vcodec);
    cmbVbitrate->setEditText(snapshot.vbitrate);
    cmbAspect->setCurrentIndex(snapshot.aspect);
    // The two size buttons exclude each other: checking the one that was checked clears the other.
    if (snapshot.selectSize)
        rdbSelectSize->setChecked(true);
    else if (snapshot.manualSize)
        rdbManualSize->setChecked(true);
    cmbVideoSize->setCurrentIndex(snapshot.videoSize);
    edtWidth->setText(snapshot.width);
    edtHeight->setText(snapshot.height);
    cmbAcodec->setCurrentIndex(snapshot.acodec);
    cmbAbitrate->setEditText(snapshot.abitrate);
    cmbEncodeTo->setCurrentIndex(snapshot.encodeTo);
    cmbQuality->setCurrentIndex(snapshot.quality);
    // The option builder reads this box's position, so its text brings back the matching choice.
    const int bitrate = cmbBitrate->findText(snapshot.bitrate, Qt::MatchExactly);
    if (bitrate >= 0)
        cmbBitrate->setCurrentIndex(bitrate);
    cmbBitrate->setEditText(snapshot.bitrate);
    cmbChannels->setCurrentIndex(snapshot.channels);
    cmbSrate->setEditText(snapshot.srate);
    // Panels and boxes shown as the restored codec and mode ask.
    ShowAudioPanel();
    ShowEncodeModeBox();
}

void TopSettingForm::FormShow() {
    m_snapshot = TakeSnapshot();
}

void TopSettingForm::keyPressEvent(QKeyEvent* event) {
    // Escape is the keyboard's Cancel.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnCancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TopSettingForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        if (auto* box = qobject_cast<QComboBox*>(watched))
            cmbVcodecEnter(box);
    return QDialog::eventFilter(watched, event);
}
