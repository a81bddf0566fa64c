<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN">

<html>

<head>
<title>Visitor survey</title>
<meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1">
<meta http-equiv="Pragma" content="no-cache">
<meta http-equiv="Expires" content=-1>
<meta http-equiv="Content-Script-Type" content="text/javascript">

<%= WX_BaseHRef( ) %>
<link rel="stylesheet" href="survey.css" type="text/css">
<script src="survey.js"></script>
</head>

<body topmargin="0" leftmargin="0" marginheight="0" marginwidth="0"  class="bgcolor-1">
<% WX_Translation(0) %>
<%

' Report 2 html page published from file /surveys/Survey.zq5 .

' Please edit as required for your own survey.  Note that it is an ASP page but not a FORM.
%>

<!-- Designed with Wexform 3.1 for ServerApp Revision V2A -->
<!-- This page may be used only under the license agreements of Morvell Software. -->
<!-- Zentriq and Wexform are trademarks of Morvell Software. -->
<!-- Published_UTC=20240506070810 -->


<!-- Open table to size the page -- 3-cell rows of content TD between side margin TDs -->

<table width="760" cellspacing="0" cellpadding="0" border="0" align="center">

<tr><td colspan="3"><img src="wxspacer.gif" width="1" height="20" alt=""></td></tr>

<!-- Report figures in cell inside margins -->

<tr>
   <td width="10" class="wxauto-one-pixel">&nbsp;</td>
   <td width="740">

<!-- Set bar color and font class -->
         <% WX_SetFigParams("TBLBARGIF=wxrpt_bar_c1.gif|FONTCSSTAG=<span class=""report-figure"">")
      %>

<!-- Introductory remarks:              -->

      <table width="100%" cellspacing="0" cellpadding="0" border="0">
         <tr>
            <td>
               <span class="report-figure">How it went so far:</span>
            </td>
         </tr>
      </table>
      <img src="wxspacer.gif" width="1" height="16" alt="">

<!-- Figure 1:           -->

      <hr size="1" noshade color="black">
      <img src="wxspacer.gif" width="1" height="16" alt="">
      <table width="100%" cellspacing="0" cellpadding="0" border="0">
         <tr>
            <td>
               <% WX_FigOut("Q0001S033W|Bulleted,Replies") %>
            </td>
         </tr>
         <tr>
            <td>
               <span class="report-figure">Figure 1: Q1: </span>
            </td>
         </tr>
      </table>

<!-- Figure 2:           -->

      <hr size="1" noshade color="black">
      <img src="wxspacer.gif" width="1" height="16" alt="">
      <table width="100%" cellspacing="0" cellpadding="0" border="0">
         <tr>
            <td>
               <% WX_FigOut("Q0002S034W|Bulleted,Replies") %>
            </td>
         </tr>
         <tr>
            <td>
               <span class="report-figure">Figure 2: Q2: </span>
            </td>
         </tr>
      </table>

<!-- Figure 3:           -->

      <hr size="1" noshade color="black">
      <img src="wxspacer.gif" width="1" height="16" alt="">
      <table width="100%" cellspacing="0" cellpadding="0" border="0">
         <tr>
            <td>
               <% WX_FigOut("Q0003S035W|Bulleted,Replies") %>
            </td>
         </tr>
         <tr>
            <td>
               <span class="report-figure">Figure 3: Q3: </span>
            </td>
         </tr>
      </table>

<!-- Figure 4:           -->

      <hr size="1" noshade color="black">
      <img src="wxspacer.gif" width="1" height="16" alt="">
      <table width="100%" cellspacing="0" cellpadding="0" border="0">
         <tr>
            <td>
               <% WX_FigOut("Q0004S036M|ColumnHeading,Totals,Sort,Axis|ScaleLabels,Percents,Counts,Replies,Bar")%>
            </td>
         </tr>
         <tr>
            <td>
               <% WX_FigOut("Q0004S036MO|Bulleted") %>
            </td>
         </tr>
         <tr>
            <td>
               <span class="report-figure">Figure 4: Q4: </span>
            </td>
         </tr>
      </table>

<!-- Figure 5:           -->

      <hr size="1" noshade color="black">
      <img src="wxspacer.gif" width="1" height="16" alt="">
      <table width="100%" cellspacing="0" cellpadding="0" border="0">
         <tr>
            <td>
               <% WX_FigOut("Q0005S037R|ColumnHeading,Totals,Axis|ScaleLabels,Percents,Counts,Means,Replies,Bar")%>
            </td>
         </tr>
         <tr>
            <td>
               <span class="report-figure">Figure 5: Q5: </span>
            </td>
         </tr>
      </table>

<!-- Figure 6:           -->

      <hr size="1" noshade color="black">
      <img src="wxspacer.gif" width="1" height="16" alt="">
      <table width="100%" cellspacing="0" cellpadding="0" border="0">
         <tr>
            <td>
               <%  WX_FigOut("Q0006S037R,Q0007S037R|ColumnHeading,Sort,Axis|QuestionLabel,Percents,Counts,Means,Replies,Bar")%>
            </td>
         </tr>
         <tr>
            <td>
               <span class="report-figure">Figure 6: QG1: Grid--</span>
            </td>
         </tr>
      </table>

<!-- Figure 7:           -->

      <hr size="1" noshade color="black">
      <img src="wxspacer.gif" width="1" height="16" alt="">
      <table width="100%" cellspacing="0" cellpadding="0" border="0">
         <tr>
            <td>
               <%  WX_FigOut("Q0008S037R,Q0009S037R|ColumnHeading,Sort,Axis|QuestionLabel,Percents,Counts,Means,Replies,Bar")%>
            </td>
         </tr>
         <tr>
            <td>
               <span class="report-figure">Figure 7: QG2: Grid--</span>
            </td>
         </tr>
      </table>

<!-- Page Footer -->

<!-- Right side margin and close contents row -->
   </td>
   <td width="10" class="wxauto-one-pixel">&nbsp;</td>
</tr>
<tr>
   <td width="760" colspan="3">
      <table width="760" cellspacing="0" cellpadding="0" border="0" align="center" class="wxauto-footer">
      </table>
   </td>
</tr>

<tr><td colspan="3"><img src="wxspacer.gif" width="1" height="20" alt=""></td></tr>

<tr>
   <td width="10" class="wxauto-one-pixel">&nbsp;</td>
   <td width="740" align="center"><span class="wxauto-zq-footer">Powered by Zentriq survey software from Morvell Software</span></td>
   <td width="10" class="wxauto-one-pixel">&nbsp;</td>
</tr>

<tr><td colspan="3"><img src="wxspacer.gif" width="1" height="20" alt=""></td></tr>

<tr><td colspan="3"><%= WX_EndPage( ) %></td></tr>
</table>


</body>
</html>
