#pragma once
// A file the program writes for the person. A new file is created under a temporary name
// beside its final one, exclusively (never an existing file, never through a link someone
// placed there), and takes its final name only when it is complete; until then a signal that
// ends the program removes it (see temporary_registry.h). An existing file can instead be
// continued in place. Failures keep the system's reason (no space, permission denied).

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/temporary_registry.h"

namespace hydrel::platform {

class OutputFile {
public:
    // What becomes of an uncommitted temporary file when a signal ends the program.
    enum class OnSignal {
        kRemove,  // the output can be made again
        kKeep,    // data that cannot be had again (a live recording)
    };
    static constexpr std::string_view kTemporarySuffix = ".part";

    OutputFile() = default;
    // Discards a file that was not committed.
    ~OutputFile();
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file of `target`: `target` + `suffix`, or, when that name is
    // taken, `target` + "." + six random characters + `suffix`. False with the reason.
    bool Create(const std::filesystem::path& target, std::string_view suffix = kTemporarySuffix,
                OnSignal onSignal = OnSignal::kRemove);
    // Opens `target` itself, to continue it with `append`, else emptied: created when missing,
    // never through a link. For files read while they grow (logs) and for appending.
    bool OpenInPlace(const std::filesystem::path& target, bool append);

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    const std::filesystem::path& Target() const { return target_; }
    // Where the bytes go: the temporary file, or the target itself when opened in place.
    const std::filesystem::path& WritePath() const { return inPlace_ ? target_ : temporary_; }

    // Writes every byte. False with the reason (a short write counts as no space).
    bool Write(const void* data, std::size_t size);
    // Makes the written bytes durable. False with the reason.
    bool Sync();
    // Closes the file; it keeps its temporary name until Commit. False with the reason.
    bool Close();
    // Closes the file and gives it its final name. False with the reason; the temporary file
    // is removed then.
    bool Commit();
    // Closes the file and removes the temporary one (a file opened in place stays as it is).
    void Discard();
    // Closes the file and leaves it under its temporary name.
    void Keep();

    // The system's text for the last failure ("No space left on device").
    std::string Reason() const;
    int ErrorNumber() const { return error_; }

private:
    bool Fail(int error);
    void Release();

    int fd_ = -1;
    bool inPlace_ = false;
    bool pending_ = false;  // a temporary file not yet renamed, kept or removed
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    TemporaryTicket ticket_ = kNoTemporaryTicket;
    int error_ = 0;
};

}  // namespace hydrel::platform
