#pragma once
// Command numbers of the menus, the toolbar and the chart context menu. They key the actions
// and the document's enabling function, so they stay the numbers the program has always used.

namespace hydrel::ui::cmd {

// File
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFilePrintSetup = 57606;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintPreview = 57609;
inline constexpr int kFileMruFirst = 57616;
inline constexpr int kAppExit = 57665;
// Communication
inline constexpr int kSerialPort = 32771;
inline constexpr int kTerminal = 32772;
inline constexpr int kConnect = 32915;
inline constexpr int kModem = 32848;
inline constexpr int kDialModem = 32849;
inline constexpr int kHangUp = 32850;
// Deployment
inline constexpr int kPlanningUseExisting = 32831;
inline constexpr int kPlanningLoadFromFile = 32828;
inline constexpr int kPlanningLoadFromInstrument = 32830;
inline constexpr int kStartRecorderDeployment = 32774;
inline constexpr int kStopRecorderDeployment = 32804;
inline constexpr int kViewLog = 32843;
inline constexpr int kDataRetrieval = 32775;
inline constexpr int kDataConversion = 32776;
inline constexpr int kEraseRecorder = 32777;
// View
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;
inline constexpr int kFormat = 32870;
inline constexpr int kColorBlue = 32945;
inline constexpr int kColorGray = 32946;
inline constexpr int kColorWhite = 32947;
inline constexpr int kColorBlack = 32948;
inline constexpr int kAnalogInputs = 32939;
inline constexpr int kLargeButtons = 32800;
// Configuration
inline constexpr int kFirmwareUpgrade = 32778;
inline constexpr int kLoggerFirmwareUpgrade = 32970;
inline constexpr int kSensorHead = 32779;
inline constexpr int kSerialCtSensor = 32900;
inline constexpr int kReset = 33026;
// Online
inline constexpr int kStartDataCollection = 32780;
inline constexpr int kStartWithRecorder = 32806;
inline constexpr int kStartRangeCheck = 32838;
inline constexpr int kStartTest = 32889;
inline constexpr int kStopDataCollection = 32781;
inline constexpr int kDiskRecording = 32782;
inline constexpr int kStartDiskRecording = 32783;
inline constexpr int kStopDiskRecording = 32784;
inline constexpr int kSetClock = 32808;
inline constexpr int kSetPressureOffset = 32875;
inline constexpr int kMagnetometerCalibration = 32898;
inline constexpr int kCompassCalibration = 32897;
inline constexpr int kTemperatureCalibration = 32899;
// Help
inline constexpr int kHelpTopics = 57667;
inline constexpr int kQuickGuide = 32881;
inline constexpr int kSupportAndManuals = 33013;
inline constexpr int kReleaseNotes = 32969;
inline constexpr int kWebPage = 32896;
inline constexpr int kAbout = 57664;
inline constexpr int kContextHelp = 57666;
// Toolbar button removed at start-up (the wave display).
inline constexpr int kWaveDisplay = 32980;
// Chart context menu
inline constexpr int kChartClear = 32817;
inline constexpr int kChartUndoZoom = 32836;
inline constexpr int kChartFreeze = 32839;
inline constexpr int kChartFreezeAll = 32845;
inline constexpr int kChartPreserve = 32943;
inline constexpr int kChartScaling = 32825;
inline constexpr int kChartCustomization = 32821;
inline constexpr int kChartExport = 32822;

}  // namespace hydrel::ui::cmd
