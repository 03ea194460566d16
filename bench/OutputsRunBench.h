#pragma once
// Four outputs measured one after another and with overlapped sweeps on
// the simulated device; prints the ratio of the device time the two runs
// took as
//   outputs=4 overlap=1 speedup=<sequential/overlapped> time_ratio=<overlapped/sequential>
void PrintOutputsSpeedup();
