// Progressive grey JPEGs written byte by byte, with scans that libjpeg's
// encoder refuses to write (a scan repeated, a refinement without the scan it
// refines): the hostile files the decoding budget must price right. Every
// coefficient a first scan writes is nonzero, and every refinement writes a
// correction bit for each, so each scan costs the decoder all it can per block.
#pragma once

#include <QByteArray>

#include <vector>

namespace fotarium::test {

struct CraftedScan {
    int start = 0, end = 0; // the spectral band (0 is the DC coefficient)
    int previous = 0;       // Ah: 0 for a first scan, above 0 for a refinement
    int position = 0;       // Al
    int times = 1;          // written this many times in a row
};

QByteArray craftGreyProgressive(int width, int height, const std::vector<CraftedScan>& scans);

} // namespace fotarium::test
