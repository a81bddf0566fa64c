<% @LANGUAGE="VBScript" ENABLESESSIONSTATE=False %>
<% Option Explicit %>

<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN">

<% ' Error here usually means VBScript is not 5.0+
Dim oTestRE
Set oTestRE = New RegExp
Set oTestRE = Nothing
%>

<!-- #include Virtual="/wxlib/WX_Utilities_V2A.asp" -->
<!-- #include Virtual="/wxlib/WX_Admin_V2A.asp" -->
<!-- #include Virtual="/wxlib/WX_AdminForm_V2A.asp" -->

<%
' Control Panel ASP page published from file /surveys/Survey.zq5 .
' Please use the Control Panel pages as published for best security and reliability.
%>

<!-- Designed with Wexform 3.1 for ServerApp Revision V2A -->
<!-- This page may be used only under the license agreements of Morvell Software. -->
<!-- Zentriq and Wexform are trademarks of Morvell Software. -->
<!-- Published_UTC=20240506070810 -->


<%
Dim g_sFormAction
g_sThrottleTo = "http://x.org/busy"
g_sThrottleFrom = "http://x.org/"
g_nSubmitRtn = 0

If WX_DoControlPanel("/srv/data/", "survey", "20240506070810") Then
   g_sFormAction = "/svy/survey-cp.asp"
%>
   <!-- #include Virtual="/wxlib/WX_CP_Page_V2A.asp" -->

<% Else %>

   <!-- #include File="survey-error.asp" -->


<%
End If

Set g_oAdmin = Nothing
Set g_oCfg = Nothing
Set g_oLogs = Nothing
Set g_oUtil = Nothing
%>
