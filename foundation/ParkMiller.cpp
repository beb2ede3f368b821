#include "foundation/ParkMiller.h"

TParkMiller& SharedParkMiller() {
  static TParkMiller generator(1.0);
  return generator;
}
