/*
 * Gives TMainForm's profile path, profile change, settings click and option builders bodies that
 * either do nothing or return an empty QString.
 */
#include "app/Main.h"

QString TMainForm::ProfilePath() const { return QString(); }
void TMainForm::cmbProfileChange() {}
void TMainForm::bbtnSettingClick() {}
QString TMainForm::BuildOutputSize(const QString&) const { return QString(); }
QString TMainForm::BuildEncoderOptions(const QString&) const { return QString(); }
