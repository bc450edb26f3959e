#pragma once
// How the velocity and sensor record decoders are set up for the instrument a link holds:
// its type, beams and cells, the velocity scale and sound speed of its mode word, the use of
// its analog inputs and the salinity. The link's own record objects and every copy that
// decodes the same records elsewhere (the desktop's views) are set up by this one function,
// so a copy never decodes with other scales than the stream.

namespace hydrel {
class CCurrentData;
class CSensorData;
}  // namespace hydrel

namespace hydrel::link {

class CTsComm;

// Sets the set-up fields of `current` and `sensor` (not their values) from `link`'s
// configuration. The caller holds whatever lock guards the two objects.
void SetUpRecordDecoders(const CTsComm& link, CCurrentData& current, CSensorData& sensor);

}  // namespace hydrel::link
