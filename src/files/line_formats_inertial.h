#pragma once
// The inertial sensor table (.dat, record 0x71).

#include <string>

namespace hydrel {
class CINSData;
}

namespace hydrel::lines {

// I1 and I2 on one line: the sample counter, the inner timer in seconds, the values of the
// inner packet type in their record order (delta angles "%9.5f", the others "%8.4f"), then
// heading, pitch and roll from the orientation matrix (0 when the packet carries none).
void AppendInertialLine(std::string& out, const CINSData& ins);

}  // namespace hydrel::lines
