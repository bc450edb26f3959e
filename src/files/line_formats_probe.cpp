#include "files/line_formats_probe.h"

#include "data/current_data.h"
#include "files/line_columns.h"
#include "files/text_format.h"

namespace hydrel::lines {

bool AppendProbeCheckLines(std::string& out, const CCurrentData& current, int beams,
                           double distancePerSample) {
    if (beams < 1 || beams > kMaxBeams) return false;
    if (current.ProbeSamples < 0 || current.ProbeSamples > kMaxCells) return false;
    for (int k = 0; k < current.ProbeSamples; ++k) {
        text::AppendInt(out, k + 1, 5);
        out += kSeparator;
        text::AppendFixed(out, (current.ProbeStart + k) * distancePerSample, 8, 2);
        for (int b = 0; b < beams; ++b) {
            out += kSeparator;
            text::AppendInt(out, current.ProbeAmplitude(b, k), 5);
        }
        out += kLineEnd;
    }
    return true;
}

}  // namespace hydrel::lines
