// Plain records of the editor boundary.
#pragma once

// A size or position: vertical first, then horizontal.
struct AAX_Point {
  float vert;
  float horz;
};
