#pragma once
// A geographic position of the host's runtime as the map's functions read it: its
// latitude and its longitude through two real-number operations, latitude first.
namespace qz {

class IHostGeoPosition {
 public:
  virtual double GetLatitude() = 0;   // slot 0
  virtual double GetLongitude() = 0;  // slot 1

 protected:
  ~IHostGeoPosition() = default;
};

// Latitude -90 to 90 and longitude -180 to 180, both ends included.
inline bool IsValidLatitude(double x) { return x >= -90 && x <= 90; }
inline bool IsValidLongitude(double x) { return x >= -180 && x <= 180; }

}  // namespace qz
