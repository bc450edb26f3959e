/*
 * Gives each menu, toolbar and chart context-menu command its number. Most entries are aliases of
 * the application layer's command ids, so a command the document posts or enables has the same
 * number as its menu action. Commands that only a window has, such as print, exit, the bar
 * toggles, the modem commands and the chart menu entries, get literal numbers here.
 */
#pragma once
// Command numbers of the menus, the toolbar and the chart context menu. The document's
// commands are the document's own numbers (its enabling function and its posted commands use
// them); the window adds the commands only a window has.

#include "app/command_ids.h"

namespace hydrel::ui::cmd {

// File
inline constexpr int kFileNew = app::command::kFileNew;
inline constexpr int kFileOpen = app::command::kFileOpen;
inline constexpr int kFileSave = app::command::kFileSave;
inline constexpr int kFileSaveAs = app::command::kFileSaveAs;
// The quick-look page of a recorded data file: a window's own command.
inline constexpr int kFileOpenData = 32995;
// Print, print setup, print preview, exit and the recent-file entry are window-only literals, not
// app aliases.
inline constexpr int kFilePrintSetup = 57606;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintPreview = 57609;
// Only the first recent-file command is named here.
inline constexpr int kFileMruFirst = 57616;
inline constexpr int kAppExit = 57665;
// Communication
inline constexpr int kSerialPort = app::command::kSerialPort;
inline constexpr int kTerminal = app::command::kTerminalEmulator;
inline constexpr int kConnect = app::command::kConnect;
// The modem, dial and hang-up commands are window-only literals, next to the aliased port and
// connect commands.
inline constexpr int kModem = 32848;
inline constexpr int kDialModem = 32849;
inline constexpr int kHangUp = 32850;
// Deployment
inline constexpr int kPlanningUseExisting = app::command::kUseExisting;
inline constexpr int kPlanningLoadFromFile = app::command::kLoadFromFile;
inline constexpr int kPlanningLoadFromInstrument = app::command::kLoadFromInstrument;
inline constexpr int kStartRecorderDeployment = app::command::kStartRecorderDeployment;
inline constexpr int kStopRecorderDeployment = app::command::kStopRecorderDeployment;
inline constexpr int kViewLog = app::command::kViewLog;
inline constexpr int kDataRetrieval = app::command::kRecorderDataRetrieval;
inline constexpr int kDataConversion = app::command::kDataConversion;
inline constexpr int kEraseRecorder = app::command::kEraseRecorder;
// View
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;
inline constexpr int kFormat = app::command::kFormat;
inline constexpr int kColorBlue = app::command::kColorBlue;
inline constexpr int kColorGray = app::command::kColorGray;
inline constexpr int kColorWhite = app::command::kColorWhite;
inline constexpr int kColorBlack = app::command::kColorBlack;
inline constexpr int kAnalogInputs = app::command::kAnalogInputs;
// Large buttons is a window-only literal.
inline constexpr int kLargeButtons = 32800;
// Configuration
inline constexpr int kFirmwareUpgrade = app::command::kFirmwareUpgrade;
// The logger firmware upgrade and reset are window-only, next to the aliased upgrade and sensor
// commands.
inline constexpr int kLoggerFirmwareUpgrade = 32970;
inline constexpr int kSensorHead = app::command::kSensorHead;
inline constexpr int kSerialCtSensor = app::command::kSerialCtSensor;
inline constexpr int kReset = 33026;
// Online
inline constexpr int kStartDataCollection = app::command::kStartDataCollection;
inline constexpr int kStartWithRecorder = app::command::kStartWithRecorder;
inline constexpr int kStartRangeCheck = app::command::kStartRangeCheck;
inline constexpr int kStartTest = app::command::kStartTest;
inline constexpr int kStopDataCollection = app::command::kStopDataCollection;
inline constexpr int kDiskRecording = app::command::kDiskRecording;
inline constexpr int kStartDiskRecording = app::command::kStartDiskRecording;
inline constexpr int kStopDiskRecording = app::command::kStopDiskRecording;
inline constexpr int kSetClock = app::command::kSetClock;
inline constexpr int kSetPressureOffset = app::command::kSetPressureOffset;
inline constexpr int kMagnetometerCalibration = app::command::kMagnetometerCalibration;
inline constexpr int kCompassCalibration = app::command::kCompassCalibration;
inline constexpr int kTemperatureCalibration = app::command::kTemperatureCalibration;
// Help
inline constexpr int kHelpTopics = app::command::kHelpTopics;
inline constexpr int kQuickGuide = app::command::kQuickGuide;
inline constexpr int kSupportAndManuals = app::command::kSupportAndManuals;
inline constexpr int kReleaseNotes = app::command::kReleaseNotes;
inline constexpr int kWebPage = app::command::kWebPage;
inline constexpr int kAbout = app::command::kAbout;
// Context help is a window-only literal, unlike the other help entries.
inline constexpr int kContextHelp = 57666;
// Toolbar button removed at start-up (the wave display).
inline constexpr int kWaveDisplay = 32980;
// Chart context menu
inline constexpr int kChartClear = 32817;
inline constexpr int kChartUndoZoom = 32836;
inline constexpr int kChartFreeze = 32839;
inline constexpr int kChartFreezeAll = 32845;
// CChartView always reports Preserve as disabled and unchecked.
inline constexpr int kChartPreserve = 32943;
// CChartView::OnContextMenu handles Scaling apart from the other entries, so that it receives the
// clicked axis.
inline constexpr int kChartScaling = 32825;
inline constexpr int kChartCustomization = 32821;
inline constexpr int kChartExport = 32822;

}  // namespace hydrel::ui::cmd
