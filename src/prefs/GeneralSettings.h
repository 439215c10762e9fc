#pragma once

#include <QString>

// The general settings of a run: what the Settings dialog holds and gives, what section Main of
// Preferences.ini keeps, and what a job takes from them.
struct GeneralSettings {
    QString outputFile;
    // As typed or chosen, with or without a trailing separator.
    QString tempDir;
    // Completion actions.
    bool openDir = true;
    bool exit = false;
    bool turnOff = false;
    // The overwrite policy, one flag per radio button as the file keeps it; with none set the job
    // neither asks nor renames, and overwrites.
    bool ask = true;
    bool overwrite = false;
    bool rename = false;
};

namespace prefs {

// Section Main of the preferences file in `programFolder`; a missing file, key or value that does
// not convert gives the key's default (the temp folder: program folder + "temp/").
GeneralSettings ReadGeneralSettings(const QString& programFolder);

// `settings` with section Default read over it: every key but the temp folder, with the defaults of
// that section (the output folder is not opened there).
GeneralSettings ReadDefaultSettings(const QString& programFolder, GeneralSettings settings);

// The eight keys of section Main, in their fixed order. Throws TessalyError "Unable to write to
// <path>" at the first key that cannot be written; the keys before it stay written.
void WriteGeneralSettings(const QString& programFolder, const GeneralSettings& settings);

} // namespace prefs
