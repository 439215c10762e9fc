/*
 * Builds the Output Settings dialog: one combo box per profile setting, filled from the sections
 * of a profile file, plus the output size group, a read-only description and OK/Cancel.
 * LoadProfile fills the boxes in ProfileSetting order with their signals blocked, so it calls the
 * panel updates itself. Values gathers the controls into an OutputSettingsState; ShowApplyingBoxes
 * uses it to enable only the boxes that apply, and FirstFailedCheck tests it on OK. FormShow
 * records the state at opening, and Cancel puts it back through SetValues. The profile file is
 * opened again for each description and each Values call.
 */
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
// The client size handed to the dialog base; every widget below is placed in fixed pixels inside
// it.
constexpr int OutputSettingsClientWidth = 413;
// Room under the sound settings for the loudness and the joins.
constexpr int OutputSettingsClientHeight = 535;
// A profile that claims more choices than this is broken; reading billions of captions would
// freeze the window.
constexpr int MaxChoices = 4096;
// Room in an open list beside the widest caption for its frame, item padding and scroll bar.
constexpr int PopupMargin = 40;
// However long a caption, an open list stays narrower than a small screen.
constexpr int MaxPopupWidth = 640;
} // namespace

// Reads Items, then Caption0 up to Caption(Items-1) from the setting's section; a missing caption
// becomes an empty item rather than ending the list.
SectionChoices ReadSectionChoices(const TIniFile& profile, ProfileSetting setting) {
    const QString section = SectionOf(setting);
    SectionChoices choices;
    // A missing or negative count reads nothing; Items=5000 reads only Caption0..Caption4095.
    const int items = std::min(profile.ReadInteger(section, profile::ItemsKey, 0), MaxChoices);
    for (int n = 0; n < items; ++n)
        choices.captions << profile.ReadString(section, profile::CaptionKey + QString::number(n), QString());
    const int index = profile.ReadInteger(section, profile::IndexKey, -1);
    // Index is checked against the captions actually read: Items=3 with Index=3, or no Index key
    // (-1), selects nothing.
    choices.index = index >= 0 && index < choices.captions.size() ? index : -1;
    return choices;
}

// Checks run in the dialog's top-to-bottom order, and only the first failure is returned, so the
// message names the topmost wrong box.
std::optional<FailedCheck> FirstFailedCheck(const OutputSettingsState& values) {
    using enum ProfileSetting;
    const auto whole = [](const QString& text) {
        return ParseWholeNumber(text).has_value();
    };
    // A box that means nothing for the output is not checked.
    const auto wrong = [&](ProfileSetting setting, const QString& text) {
        return values.Applies(setting) && !whole(text);
    };
    // With a listed size the width and height boxes are ignored, whatever they hold.
    const bool manual = !values.selectSize;
    if (wrong(VideoBitrate, values[VideoBitrate].text))
        return FailedCheck{QStringLiteral("Invalid Video Bitrate"), QStringLiteral("The video bitrate is invalid."),
                           "cmbVbitrate", std::nullopt};
    if (manual && wrong(VideoSize, values.width))
        return FailedCheck{QStringLiteral("Invalid Width"), QStringLiteral("The output width is invalid."), "edtWidth",
                           std::nullopt};
    if (manual && wrong(VideoSize, values.height))
        return FailedCheck{QStringLiteral("Invalid Height"), QStringLiteral("The output height is invalid."),
                           "edtHeight", std::nullopt};
    if (wrong(SampleRate, values[SampleRate].text))
        return FailedCheck{QStringLiteral("Invalid Sample Rate"), QStringLiteral("The sample rate is invalid."),
                           "cmbSrate", std::nullopt};
    // Checked whatever the codec, also while the MP3 panel hides the box.
    if (wrong(AudioBitrate, values[AudioBitrate].text))
        return FailedCheck{QStringLiteral("Invalid Audio Bitrate"), QStringLiteral("The Audio bitrate is invalid."),
                           "cmbAbitrate", std::nullopt};
    // Reached only once the bitrate is a whole number or does not apply; MP2 with "192" fails here
    // and carries "128" as the text the box is set to.
    if (values.Applies(AudioBitrate) && ExceedsMp2Bitrate(values[AudioCodec].text, values[AudioBitrate].text))
        return FailedCheck{QStringLiteral("Invalid Audio Bitrate"),
                           QStringLiteral("The maximum value of audio bitrate for MP2 codec is 128"), "cmbAbitrate",
                           QString::number(Mp2MaxBitrate)};
    return std::nullopt;
}

// All widgets are created at once; the dialog itself is known as "opSettingForm".
TopSettingForm::TopSettingForm(QWidget* mainWindow)
    : TDialogForm(mainWindow, QStringLiteral("Output Settings"), OutputSettingsClientWidth,
                  OutputSettingsClientHeight) {
    setObjectName(QStringLiteral("opSettingForm"));
    FormCreate();
}

// Stores the box at its setting's position in m_boxes, which Values, SetValues, ShowApplyingBoxes
// and DescribeBox all index by ProfileSetting. NoInsert keeps typed text out of the item list, so
// it lives only as the edit text that currentText returns.
QComboBox* TopSettingForm::MakeBox(QWidget* parent, ProfileSetting setting, const QRect& geometry) {
    const SettingBinding& binding = BindingOf(setting);
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(binding.box));
    box->setEditable(binding.editable);
    if (binding.editable)
        box->setInsertPolicy(QComboBox::NoInsert);
    // The section name is the box's hint.
    box->setToolTip(SectionOf(setting));
    box->setAccessibleName(SectionOf(setting));
    box->setGeometry(geometry);
    m_boxes[static_cast<size_t>(setting)] = box;
    return box;
}

// Lays the dialog out in fixed pixels, gives each label its box as buddy, moves labels that would
// overlap their buddies, chains the tab order and wires every box's signals. Each of the thirteen
// settings gets its box through MakeBox here, so m_boxes holds no null pointer when the wiring
// loop runs.
void TopSettingForm::FormCreate() {
    using enum ProfileSetting;
    QLabel* labVcodec = MakeLabel(this, nullptr, QStringLiteral("Video Codec: "), 16, 27);
    cmbVcodec = MakeBox(this, VideoCodec, {87, 24, 303, 21});
    QLabel* labVbitrate = MakeLabel(this, nullptr, QStringLiteral("Video Bitrate:"), 20, 60);
    cmbVbitrate = MakeBox(this, VideoBitrate, {87, 56, 96, 21});
    MakeLabel(this, nullptr, QStringLiteral("kbit"), 185, 60);
    QLabel* labAspect = MakeLabel(this, nullptr, QStringLiteral("Aspect:"), 225, 60);
    cmbAspect = MakeBox(this, Aspect, {268, 56, 120, 21});

    gpbOutputSize = new QGroupBox(QStringLiteral("Output Size"), this);
    gpbOutputSize->setObjectName(QStringLiteral("gpbOutputSize"));
    gpbOutputSize->setAccessibleName(gpbOutputSize->title());
    gpbOutputSize->setGeometry(12, 94, 381, 105);
    rdbSelectSize = new QRadioButton(gpbOutputSize);
    rdbSelectSize->setObjectName(QStringLiteral("rdbSelectSize"));
    rdbSelectSize->setAccessibleName(QStringLiteral("Listed size"));
    rdbSelectSize->setGeometry(16, 29, 25, 17);
    rdbSelectSize->setChecked(true);
    cmbVideoSize = MakeBox(gpbOutputSize, VideoSize, {48, 26, 297, 21});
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
    cmbAcodec = MakeBox(this, AudioCodec, {87, 216, 306, 21});

    panLavc = new QWidget(this);
    panLavc->setObjectName(QStringLiteral("panLavc"));
    panLavc->setGeometry(6, 251, 377, 39);
    QLabel* labAbitrate = MakeLabel(panLavc, nullptr, QStringLiteral("Audio Bitrate:"), 12, 15);
    cmbAbitrate = MakeBox(panLavc, AudioBitrate, {79, 12, 112, 21});
    MakeLabel(panLavc, nullptr, QStringLiteral("Kbps"), 192, 15);

    // Both panels take the same place; the audio codec decides which one shows.
    panMP3 = new QWidget(this);
    panMP3->setObjectName(QStringLiteral("panMP3"));
    panMP3->setGeometry(6, 251, 377, 46);
    labVBR = MakeLabel(panMP3, "labVBR", QStringLiteral("Encode To:"), 16, 15);
    cmbEncodeTo = MakeBox(panMP3, Mp3Encode, {79, 12, 113, 21});
    labQuality = MakeLabel(panMP3, "labQuality", QStringLiteral("Quality:"), 207, 15);
    cmbQuality = MakeBox(panMP3, VbrQuality, {248, 12, 113, 21});
    // The bitrate box and its label stand over the quality box and its label.
    labBitrate = MakeLabel(panMP3, "labBitrate", QStringLiteral("Bitrate:"), 210, 15);
    cmbBitrate = MakeBox(panMP3, AbrCbrBitrate, {248, 12, 113, 21});
    // The quality pair shows first; ShowEncodeModeBox swaps the two pairs.
    labBitrate->hide();
    cmbBitrate->hide();

    QLabel* labChannels = MakeLabel(this, nullptr, QStringLiteral("Channels:"), 33, 307);
    cmbChannels = MakeBox(this, Channels, {84, 304, 130, 21});
    QLabel* labSrate = MakeLabel(this, nullptr, QStringLiteral("Sample Rate:"), 227, 306);
    cmbSrate = MakeBox(this, SampleRate, {294, 303, 81, 21});
    MakeLabel(this, nullptr, QStringLiteral("HZ"), 378, 307);

    QLabel* labLoudness = MakeLabel(this, nullptr, QStringLiteral("Loudness:"), 33, 340);
    cmbLoudness = MakeBox(this, Loudness, {87, 336, 306, 21});
    QLabel* labJoins = MakeLabel(this, nullptr, QStringLiteral("Joins:"), 51, 370);
    cmbJoins = MakeBox(this, Joins, {87, 366, 306, 21});

    gpbDecription = new QGroupBox(QStringLiteral("Decription"), this);
    gpbDecription->setObjectName(QStringLiteral("gpbDecription"));
    gpbDecription->setAccessibleName(gpbDecription->title());
    gpbDecription->setGeometry(16, 398, 377, 90);
    memDescription = new QPlainTextEdit(gpbDecription);
    memDescription->setObjectName(QStringLiteral("memDescription"));
    memDescription->setAccessibleName(QStringLiteral("Decription"));
    memDescription->setGeometry(7, 17, 362, 67);
    memDescription->setReadOnly(true);
    memDescription->setFrameShape(QFrame::NoFrame);
    // The description takes the window colour as its background, so with no frame it reads like a
    // label.
    QPalette palette = memDescription->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    memDescription->setPalette(palette);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAccessibleName(QStringLiteral("OK"));
    btnOK->setGeometry(208, 499, 75, 25);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAccessibleName(QStringLiteral("Cancel"));
    btnCancel->setGeometry(304, 499, 75, 25);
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
    labLoudness->setBuddy(cmbLoudness);
    labJoins->setBuddy(cmbJoins);
    // Where the window font is wider than the layout was drawn for, a label gives way to the left
    // rather than run under its box.
    for (QLabel* label : findChildren<QLabel*>())
        if (QWidget* buddy = label->buddy(); buddy && label->geometry().right() >= buddy->x() - 2)
            label->move(std::max(2, buddy->x() - 3 - label->width()), label->y());
    // Only widens the button, to fit its caption in the current font; it never shrinks it.
    rdbManualSize->resize(std::max(rdbManualSize->width(), rdbManualSize->sizeHint().width()), rdbManualSize->height());

    const QList<QWidget*> order = {cmbVcodec,     cmbVbitrate, cmbAspect,      rdbSelectSize, cmbVideoSize,
                                   rdbManualSize, edtWidth,    edtHeight,      cmbAcodec,     cmbAbitrate,
                                   cmbEncodeTo,   cmbQuality,  cmbBitrate,     cmbChannels,   cmbSrate,
                                   cmbLoudness,   cmbJoins,    memDescription, btnOK,         btnCancel};
    // Each widget is linked to the one before it, so tab visits them in the order listed.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Every box gets the event filter for its descriptions. A video codec change also re-enables
    // boxes, because whether the profile copies depends on that codec.
    for (QComboBox* box : m_boxes) {
        box->installEventFilter(this);
        if (box == cmbAcodec)
            connect(box, &QComboBox::currentIndexChanged, this, &TopSettingForm::cmbAcodecChange);
        else if (box == cmbEncodeTo)
            connect(box, &QComboBox::currentIndexChanged, this, &TopSettingForm::cmbEncodeToChange);
        else if (box == cmbVcodec)
            connect(box, &QComboBox::currentIndexChanged, this, [this, box] {
                ShowApplyingBoxes();
                cmbVcodecChange(box);
            });
        else
            connect(box, &QComboBox::currentIndexChanged, this, [this, box] { cmbVcodecChange(box); });
        // textEdited fires only on typing, not on programmatic setEditText, so restoring or
        // correcting a text does not rewrite the description.
        if (box->isEditable())
            connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, box] { cmbVcodecChange(box); });
    }
    connect(btnOK, &QPushButton::clicked, this, &TopSettingForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TopSettingForm::btnCancelClick);

    // Until a profile is loaded the codec box is empty, which shows the plain audio panel.
    ShowAudioPanel();
}

// A path that is not a file is ignored, and the previous profile, extension and boxes stay as they
// were.
void TopSettingForm::LoadProfile(const QString& path) {
    if (!QFileInfo(path).isFile())
        return;
    // Set before the boxes are filled, so the descriptions shown during the load and the copies
    // test in ShowApplyingBoxes both read the new file.
    CurrentProfilePath = path;
    const TIniFile ini(path);
    OutputExtension = QLatin1Char('.') + ini.ReadString(profile::MainSection, profile::TypeKey, profile::DefaultType);
    for (int n = 0; n < ProfileSettingCount; ++n) {
        const auto setting = static_cast<ProfileSetting>(n);
        // Signals are blocked inside FillFromSection, so the audio panel and the encode-mode box
        // are updated here by hand. Mp3Encode comes after AudioCodec, which leaves its description
        // showing once the load ends.
        FillFromSection(setting, ini);
        if (setting == ProfileSetting::AudioCodec)
            cmbAcodecChange();
        else if (setting == ProfileSetting::Mp3Encode)
            cmbEncodeToChange();
    }
    ShowApplyingBoxes();
}

// The signal blocker keeps clear, addItems and setCurrentIndex from firing the change handlers
// with half-filled boxes.
void TopSettingForm::FillFromSection(ProfileSetting setting, const TIniFile& profile) {
    QComboBox* box = Box(setting);
    const QSignalBlocker blocker(box);
    const SectionChoices choices = ReadSectionChoices(profile, setting);
    box->clear();
    box->addItems(choices.captions);
    int widest = 0;
    // Sets the open list's width to fit the captions: a widest caption of 100 px gives 140, and
    // one of 700 px is capped at 640.
    for (const QString& caption : choices.captions)
        widest = std::max(widest, box->fontMetrics().horizontalAdvance(caption));
    // The boxes keep their places; a caption longer than its box reads in full in the open list.
    box->view()->setMinimumWidth(std::min(widest + PopupMargin, MaxPopupWidth));
    // No selection empties an editable box's text too.
    box->setCurrentIndex(choices.index);
}

// An editable box gives its typed text as text even when it matches no position.
OutputSettingsState TopSettingForm::Values() const {
    OutputSettingsState values;
    for (int n = 0; n < ProfileSettingCount; ++n)
        values.choices[n] = {m_boxes[n]->currentIndex(), m_boxes[n]->currentText()};
    values.selectSize = rdbSelectSize->isChecked();
    values.width = edtWidth->text();
    values.height = edtHeight->text();
    // Without a loaded profile nothing counts as copying; otherwise the file is read again for the
    // chosen video codec.
    values.copies = !CurrentProfilePath.isEmpty() && ProfileCopies(values, TIniFile(CurrentProfilePath));
    return values;
}

// Signals are blocked box by box, so restoring values fires no handlers and rewrites no
// description.
void TopSettingForm::SetValues(const OutputSettingsState& values) {
    for (int n = 0; n < ProfileSettingCount; ++n) {
        QComboBox* box = m_boxes[n];
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(values.choices[n].position);
        // setCurrentIndex(-1) empties an editable box, and typed text may match no item, so the
        // text is put back after the position.
        if (box->isEditable())
            box->setEditText(values.choices[n].text);
    }
    // The two size buttons exclude each other: checking one clears the other.
    (values.selectSize ? rdbSelectSize : rdbManualSize)->setChecked(true);
    edtWidth->setText(values.width);
    edtHeight->setText(values.height);
    // The panel updates run by hand because the blocked signals did not trigger them.
    ShowAudioPanel();
    ShowEncodeModeBox();
    ShowApplyingBoxes();
}

// Disabling the size group also disables its radio buttons and width and height boxes, which are
// its children.
void TopSettingForm::ShowApplyingBoxes() {
    const OutputSettingsState values = Values();
    for (int n = 0; n < ProfileSettingCount; ++n)
        m_boxes[n]->setEnabled(values.Applies(static_cast<ProfileSetting>(n)));
    gpbOutputSize->setEnabled(values.Applies(ProfileSetting::VideoSize));
}

void TopSettingForm::DescribeBox(QComboBox* box) {
    // The setting is the box's position in m_boxes, so `box` must be one of the thirteen.
    const auto setting = static_cast<ProfileSetting>(std::find(m_boxes.begin(), m_boxes.end(), box) - m_boxes.begin());
    const QString description =
        CurrentProfilePath.isEmpty()
            ? QString()
            : TIniFile(CurrentProfilePath).ReadString(SectionOf(setting), profile::DescriptionKey, QString());
    // With no profile loaded the text is only the current value line, for example "\nCurrent
    // Value: MP3".
    memDescription->setPlainText(description + QStringLiteral("\nCurrent Value: ") + box->currentText());
}

void TopSettingForm::cmbVcodecEnter(QComboBox* box) {
    DescribeBox(box);
}

void TopSettingForm::cmbVcodecChange(QComboBox* box) {
    DescribeBox(box);
}

void TopSettingForm::ShowAudioPanel() {
    // Exact, case-sensitive match; "mp3" shows the plain bitrate panel.
    const bool mp3 = cmbAcodec->currentText() == profile::Mp3Caption;
    panMP3->setVisible(mp3);
    panLavc->setVisible(!mp3);
}

void TopSettingForm::ShowEncodeModeBox() {
    // Only the first MP3 mode shows the quality box; any other position, including -1 for none,
    // shows the bitrate box.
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

// A passing check only hides the dialog; a failing one leaves it open with the focus on the failed
// control.
void TopSettingForm::btnOKClick() {
    const std::optional<FailedCheck> failed = FirstFailedCheck(Values());
    if (!failed) {
        hide();
        return;
    }
    platform::MessageBox(this, failed->text, failed->title, platform::MsgIcon::Information, platform::Ok);
    // Corrected after the message, so the box still shows what the user typed while it is read.
    if (failed->correctedAudioBitrate)
        cmbAbitrate->setEditText(*failed->correctedAudioBitrate);
    // The focus name is one of the object names set in FormCreate and MakeBox.
    findChild<QWidget*>(QString::fromLatin1(failed->focus))->setFocus();
}

// SetValues blocks box signals, so restoring the opening values rewrites no description.
void TopSettingForm::btnCancelClick() {
    hide();
    SetValues(m_opened);
}

// Snapshot taken each time the dialog shows, so Cancel returns to what this opening showed.
void TopSettingForm::FormShow() {
    m_opened = Values();
}

void TopSettingForm::keyPressEvent(QKeyEvent* event) {
    // Escape is the keyboard's Cancel.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnCancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// A disabled box gets no focus, so a mouse press stands in for it. The event is always passed on
// to QDialog, so the box still reacts normally.
bool TopSettingForm::eventFilter(QObject* watched, QEvent* event) {
    if (auto* box = qobject_cast<QComboBox*>(watched)) {
        // A box the profile leaves without meaning takes no focus; a click on it still shows its
        // description, which says why it is off.
        if (event->type() == QEvent::FocusIn || (event->type() == QEvent::MouseButtonPress && !box->isEnabled()))
            cmbVcodecEnter(box);
    }
    return QDialog::eventFilter(watched, event);
}
