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

<form method=post action="/svy/reports.asp">

<%
' Report Login 1 and Select form published from file /surveys/Survey.zq5 .
' Published functions and their order are required for proper script operation.  DO NOT change them without consulting documentation.
' Otherwise edit this HTML 3.2/ASP 2.0/VBScript 5.0 as desired to add your functionality.
%>

<!-- Designed with Wexform 3.1 for ServerApp Revision V2A -->
<!-- This page may be used only under the license agreements of Morvell Software. -->
<!-- Zentriq and Wexform are trademarks of Morvell Software. -->
<!-- Published_UTC=20240506070810 -->


<!-- Open table to size the page -- 3-cell rows of content TD between side margin TDs -->

<table width="760" cellspacing="0" cellpadding="0" border="0" align="center">

<tr><td colspan="3"><img src="wxspacer.gif" width="1" height="20" alt=""></td></tr>

<!-- Contents in cell inside margins -->

<tr>
   <td width="10" class="wxauto-one-pixel">&nbsp;</td>
   <td width="740">

<%= WX_Notice( ) %>
<table width="100%" cellspacing="0" cellpadding="0" border="0">
  <tr>
      <td><span class="graphic-text">To view one of these reports, please select it, supply any password information and click the button below.</span>     </td>
   </tr>
</table>
<img src="wxspacer.gif" width="1" height="16" alt="">
<table cellspacing="0" cellpadding="0" border="0">
  <tr>
    <td valign="top" colspan="2"><font face="Verdana,Arial,Helvetica,sans-serif" size="-1">Select the one you want to see</font></td>  </tr>

    <tr>
      <td width="30">&nbsp;</td><td width="710"><input type="radio" name="PICK_REPORT" value="2" <%= WX_CheckRptRadio(2) %>>
    <font face="Verdana,Arial,Helvetica,sans-serif" size="-1">2: Fish &amp; &lt;Chips&gt;</font></td>
    </tr>
    <tr>
      <td width="30">&nbsp;</td><td width="710"><input type="radio" name="PICK_REPORT" value="5" <%= WX_CheckRptRadio(5) %>>
    <font face="Verdana,Arial,Helvetica,sans-serif" size="-1">5: Five</font></td>
    </tr>
    <tr>
      <td width="30">&nbsp;</td><td width="710"><input type="radio" name="PICK_REPORT" value="9" <%= WX_CheckRptRadio(9) %>>
    <font face="Verdana,Arial,Helvetica,sans-serif" size="-1">9: Nine</font></td>
    </tr>
</table>


<!-- Right side margin and close contents row -->
   </td>
   <td width="10" class="wxauto-one-pixel">&nbsp;</td>
</tr>

<tr><td colspan="3"><img src="wxspacer.gif" width="1" height="20" alt=""></td></tr>

<!-- Login buttons -->
<tr>
   <td width="760" colspan="3">

         <table cellspacing="0" cellpadding="6" border="0" align="center">
            <tr>
               <td align="center"><span class="graphic-text">Enter password (all letters)</span></td>
            </tr>
            <tr>
               <td align="center"><input name="RPT_LOGIN_PWD" type="text" size="17" maxlength="200" class="wxauto-input-text" <%=WX_RptLoginVal("RPT_LOGIN_PWD")%>>&nbsp;&nbsp;<input type="submit" name="_LI_ONEBTN" value="Show Report">
               </td>
            </tr>
         </table>
   </td>
</tr>
<!-- Page Footer -->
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


</form>
</body>
</html>
