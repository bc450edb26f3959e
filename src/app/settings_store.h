#pragma once
// Where the program keeps its settings between runs: sections (a section name with
// backslash-separated sub-keys, "Settings\\CTSensor") of named text values. The desktop
// program backs it with its settings file, the command-line tool and the tests with memory.
// Numbers are kept as decimal text, doubles with two decimals, whatever the locale.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace hydrel::app {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The value, or none when it is not stored.
    virtual std::optional<std::string> Read(std::string_view section,
                                            std::string_view key) const = 0;
    virtual void Write(std::string_view section, std::string_view key, std::string_view value) = 0;
    // Removes the section's own values (not those of its sub-keys).
    virtual void DeleteSection(std::string_view section) = 0;
};

class MemorySettingsStore final : public SettingsStore {
public:
    std::optional<std::string> Read(std::string_view section, std::string_view key) const override;
    void Write(std::string_view section, std::string_view key, std::string_view value) override;
    void DeleteSection(std::string_view section) override;
    bool HasSection(std::string_view section) const;

private:
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> sections_;
};

// Typed access. A value that is missing, is not a number or lies outside [lowest, highest]
// cannot be trusted as it is: missing and unreadable values give `fallback`, numbers outside
// the range are held at its nearer end.
int ReadInt(const SettingsStore& store, std::string_view section, std::string_view key,
            int fallback, int lowest, int highest);
double ReadDouble(const SettingsStore& store, std::string_view section, std::string_view key,
                  double fallback, double lowest, double highest);
// Texts longer than `maximumLength` are cut.
std::string ReadText(const SettingsStore& store, std::string_view section, std::string_view key,
                     std::string_view fallback, std::size_t maximumLength);

void WriteInt(SettingsStore& store, std::string_view section, std::string_view key, long value);
// Two decimals, "." as decimal point.
void WriteDouble(SettingsStore& store, std::string_view section, std::string_view key,
                 double value);

}  // namespace hydrel::app
