// Reads a report layout file of our own XML format into pages, bands and objects.
//
//   <report>
//     <page name="Page" paper="A4" orientation="portrait"
//           leftMarginMm="10" topMarginMm="10" rightMarginMm="10" bottomMarginMm="10">
//       <band name="MasterData1" kind="masterData|reportTitle|pageFooter" height="910.87"
//             stretch="false" visible="true">
//         <picture name="Pic" left="18.90" top="0" width="680.31" height="907.09"
//                  align="none|centre|right|client" stretch="true" keepAspect="true"
//                  centre="false" autoSize="false" smooth="false" transparentColour="clWhite"/>
//         <text name="Memo17" left=".." top=".." width=".." height=".." font="Arial"
//               fontSize="10" bold="false" italic="false" colour="clBlack"
//               alignment="left|centre|right" autoWidth="true" stretchHeight="false"
//               allowExpressions="true" visible="true">Page [Page]</text>
//         <gradient name="Gradient2" ... startColour="clWhite" endColour="clSkyBlue" steps="256"/>
//       </band>
//     </page>
//   </report>
//
// Positions and sizes are in report units of 1/96 inch, font sizes in points,
// colours in the settings' colour text. Attributes left out take the defaults of
// ReportObjects.h; an unknown element or attribute is an error.
#pragma once

#include "report/ReportObjects.h"

#include <functional>

namespace fotarium {

// Turns a colour text of the layout into a colour; throws Error when it is none.
// The layouts write colours as the settings do, and the owner of the report
// knows that format.
using ColourReader = std::function<QColor(const QString& text)>;

// Throws Error naming the file when it cannot be read, is not well-formed XML,
// or holds something this format does not know.
std::vector<std::unique_ptr<ReportPage>> readReportLayout(const QString& fileName, const ColourReader& readColour);

} // namespace fotarium
