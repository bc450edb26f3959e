/*
 * Constants only. CommandEnabled compares a command's id against them by value, so two commands
 * sharing a number would be enabled alike.
 */
#pragma once
// Command numbers of the menus (the desktop program keys its actions by them).

namespace hydrel::app::command {

inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kSerialPort = 32771;
inline constexpr int kTerminalEmulator = 32772;
inline constexpr int kConnect = 32915;
inline constexpr int kUseExisting = 32831;
inline constexpr int kLoadFromFile = 32828;
inline constexpr int kLoadFromInstrument = 32830;
inline constexpr int kStartRecorderDeployment = 32774;
inline constexpr int kStopRecorderDeployment = 32804;
inline constexpr int kViewLog = 32843;
inline constexpr int kRecorderDataRetrieval = 32775;
inline constexpr int kDataConversion = 32776;
inline constexpr int kEraseRecorder = 32777;
inline constexpr int kFormat = 32870;
// Blue through black must stay consecutive and in this order. CommandEnabled checks a scheme when
// id minus kColorBlue equals the scheme index, so blue is 0, gray 1, white 2 (the DocumentState
// default) and black 3.
inline constexpr int kColorBlue = 32945;
inline constexpr int kColorGray = 32946;
inline constexpr int kColorWhite = 32947;
inline constexpr int kColorBlack = 32948;
inline constexpr int kAnalogInputs = 32939;
inline constexpr int kFirmwareUpgrade = 32778;
inline constexpr int kSensorHead = 32779;
inline constexpr int kSerialCtSensor = 32900;
inline constexpr int kStartDataCollection = 32780;
inline constexpr int kStartWithRecorder = 32806;
inline constexpr int kStartRangeCheck = 32838;
inline constexpr int kStartTest = 32889;
inline constexpr int kStopDataCollection = 32781;
// kDiskRecording has no case in CommandEnabled, so it gets the default enabled result.
inline constexpr int kDiskRecording = 32782;
// Start and Stop Disk Recording are enabled opposite to each other by the diskRecording state.
inline constexpr int kStartDiskRecording = 32783;
inline constexpr int kStopDiskRecording = 32784;
inline constexpr int kSetClock = 32808;
inline constexpr int kSetPressureOffset = 32875;
inline constexpr int kMagnetometerCalibration = 32898;
inline constexpr int kCompassCalibration = 32897;
inline constexpr int kTemperatureCalibration = 32899;
inline constexpr int kHelpTopics = 57667;
inline constexpr int kQuickGuide = 32881;
inline constexpr int kSupportAndManuals = 33013;
inline constexpr int kReleaseNotes = 32969;
inline constexpr int kWebPage = 32896;
inline constexpr int kAbout = 57664;

}  // namespace hydrel::app::command
