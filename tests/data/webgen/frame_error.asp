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

' Error page published from file /surveys/Survey.zq5 . -->

' Please edit as required for your own survey.  Note that it is an ASP page but not a FORM.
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
<% If g_bThrottled Then %>

   <!-- THROTTLED! -->
      <p><span class="graphic-text">All slots for the Visitor survey survey are busy at the moment. &nbsp;Please try again in a few minutes.</span></p>

<% ElseIf g_sOffExit <> "" Then %>

   <% If g_fForRpt Then
      Select Case g_sOffExit %>
         <% Case "Maint" %>
            <p><span class="graphic-text">The Visitor survey reports are temporarily unavailable for maintenance. &nbsp;Please try again later.</span></p>
         <% Case "Before" %>
            <p><span class="graphic-text">The Visitor survey reports are not available yet. &nbsp;Please try again later.</span></p>
         <% Case Else %>
            <p><span class="graphic-text">The Visitor survey reports are no longer available. &nbsp;Thank you for your interest.</span></p>
      <% End Select %>

   <% Else %>
         <% Select Case g_sOffExit %>
            <% Case "Maint" %>
            <p><span class="graphic-text">The Visitor survey survey is temporarily unavailable for maintenance. &nbsp;Please try again later.</span></p>
            <% Case "Before" %>
            <p><span class="graphic-text">The Visitor survey survey has not started yet. &nbsp;Please try again later.</span></p>
            <% Case Else %>
            <p><span class="graphic-text">The Visitor survey survey has closed. &nbsp;Thank you for your interest.</span></p>
         <% End Select %>

   <% End If %>

<% ElseIf True Then ' always do friendly versions %>

   <% If WX_IsLoginErrExit( ) Then %>

      <p><span class="graphic-text">Invalid Login to the Visitor survey survey. &nbsp;Please contact your survey administrator for assistance.</span></p>

   <% ElseIf WX_GetCfgReadFor() = CFG_ADMIN Then %>

      <p><span class="graphic-text">The Control Panel for the survey Visitor survey had the error </span><%=WX_GetErrExitNum( )%>: <%=WX_GetErrExitDescr()%></p>

   <% Else %>

      <p><span class="graphic-text">The Visitor survey survey has encountered an error (<%= WX_GetErrExitNum( ) %>). Please contact your survey administrator for assistance.</span></p>

   <% End If %>

<% Else ' this is detailed error version %>

      <p><b>Error exit from the Visitor survey survey</b></p>

      <p><%= WX_NonLiveErrorList( )%></p>

<% End If %>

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

</table>


</body>
</html>
