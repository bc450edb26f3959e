/*
 * Builds the conversion dialog's file-list entry for one data file. The reader gets the geometry
 * switches before Open, is queried only after a successful open, and is then closed. On failure
 * the entry keeps the requested path with opened false.
 */
#include "files/data_file_info.h"

#include "files/ts_file.h"

namespace hydrel {

DataFileInfo ReadDataFileInfo(const std::string& path, bool verifyChecksums,
                              const ReaderGeometrySwitches& geometry, TsFilePrompt* prompt) {
    DataFileInfo info;
    info.path = path;
    CTsFile file(prompt != nullptr, prompt);
    file.CustomGeometry = geometry.customGeometry;
    file.PresetBeams = geometry.beams;
    file.PresetCells = geometry.cells;
    if (!file.Open(path, verifyChecksums, true)) return info;
    info.opened = true;
    // Replaces the requested path, because the reader may have ended on a repaired copy.
    info.path = file.Path();
    info.firstRecord = file.FirstRecordTime();
    info.lastRecord = file.LastRecordTime();
    info.type = file.Type();
    info.size = file.Size();
    info.comment = file.Conf().Comments();
    file.Close();
    return info;
}

}  // namespace hydrel
