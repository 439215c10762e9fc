#pragma once

// Program-wide texts fixed at start-up.
inline constexpr char ProductName[] = "Tessaly";
inline constexpr char DefaultVersionText[] = "2.0";
inline constexpr char EncoderFileName[] = "kelto.dll";
inline constexpr char HelpFileName[] = "Ravelle.chm";
inline constexpr char PreferencesFileName[] = "Preferences.ini";
inline constexpr char ProfilesFolderName[] = "Profiles";
inline constexpr char ProfileExtension[] = ".bpf";
// Tessaly's name on the desktop, in reverse-DNS form: its menu entry is DesktopEntryId + ".desktop"
// and its software-centre entry DesktopEntryId + ".metainfo.xml" (CMake reads the name here).
inline constexpr char DesktopEntryId[] = "example.tessaly.Tessaly";

// The maker of Tessaly, as the About dialog and the logo link show it.
inline constexpr char MakerName[] = "Tessaly Works";
inline constexpr char MakerLegalNotice[] = "Copyright (C) 2026 Tessaly Works.";
inline constexpr char MakerRightsReserved[] = "All rights reserved.";
inline constexpr char MakerWebSite[] = "https://www.tessaly.example/";
inline constexpr char MakerSupportMail[] = "support@tessaly.example";
inline constexpr char MakerSalesMail[] = "sales@tessaly.example";
