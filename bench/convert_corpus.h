// The small corpus of equations that the conversion benchmarks share: QVF
// texts of about 50 nodes each (boxes, characters, symbols, spaces and a
// two-line block), and one row of ten nodes to build larger equations from.
#pragma once

#include <string>
#include <vector>

// A QVF document around `content` (what stands inside \CONTENT{...}).
inline std::string BenchQvf(const std::string& content) {
  return "\\INFORMATION{\\CREATOR(Quillvane Equation Editor Win v8.32)}\\SETTING{\\STYLE(0,QVTimes,0)\\STYLE(1,QVTimes,0)"
         "\\STYLE(2,QVTimes,2)\\STYLE(3,ZIv Greek,2)\\STYLE(4,ZIv Greek,0)\\STYLE(5,QVTimes,1)\\STYLE(6,QVTimes,0)"
         "\\STYLE(7,Times New Roman,0)\\STYLE(8,Courier New,0)\\STYLE(9,Times New Roman,0)\\STYLE(10,QVTimes,0)"
         "\\SIZE(0,2,12)\\SIZE(1,1,50)\\SIZE(2,1,35)\\COLOR(0,Normal Text,0,0,0,1)}\\CONTENT{" +
         content + "}";
}

// Ten nodes: characters, symbols and a space.
inline const char* BenchRow() { return "\\C(x)\\S(187)\\C(2)\\S(378)\\C(y)\\SP(2)\\S(57)\\C(12)\\S(291)\\C(sin)"; }

inline std::vector<std::string> BenchCorpus() {
  std::string row = BenchRow();
  return {
      BenchQvf("\\B{" + row + row + row + row + row + "}"),
      BenchQvf("\\M(1,0){\\B{" + row + row + "}\\B{" + row + row + "\\C[,,,,,,,6,1](z)}}"),
      BenchQvf("\\B{\\B{" + row + "}\\B{" + row + "}\\B{" + row + "}\\B{" + row + "}\\u(233)\\S(450)\\S(198)}"),
  };
}
