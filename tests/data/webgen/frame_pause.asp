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

<form method=post action="/svy/survey.asp<%=WX_ActionQueryID( )%>">

<%
' Pause page published from file /surveys/Survey.zq5 .

' For correct script operation and easy Zentriq data import, do not change INPUT NAMEs or VALUEs, or copy questions in external editors.
' WX_ functions and hidden fields are required for proper script operation.  DO NOT change them without consulting documentation.
' Otherwise edit this HTML 3.2/ASP 2.0/VBScript 5.0 as desired to add your functionality.
' You can also customize by replacing the WX_Custom library module.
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
   <td width="740" align="center">
<p><span class="graphic-text">If you are going to be completing this survey later from this computer please bookmark this page or add it to your favorites.</span></p>


<!-- Right side margin and close contents row -->
   </td>
   <td width="10" class="wxauto-one-pixel">&nbsp;</td>
</tr>

<tr><td colspan="3"><img src="wxspacer.gif" width="1" height="20" alt=""></td></tr>

<!-- Submit buttons and required hidden fields for respondent navigation -->
<tr>
   <td width="760" colspan="3">

         <input type="hidden" name="_LASTPAGE" value=<%= WX_SetLastPg( )%>>
         <input type="hidden" name="_THISPAGE" value="PAGE_PAUSE">
         <input type="hidden" name="_DEFSUBMIT" value="_CONTINUE_NOW">
         <input type="image" src="wxspacer.gif" name="_CONTINUE_NOW">

         <table cellspacing="0" cellpadding="6" border="0" align="center">
            <tr>
               <td align="center"><input type="submit" name="_CONTINUENOWBTN" value="Continue Now"></td>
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
