#pragma once

#include <QObject>

namespace vorlacim::test {

// The window without the test server: runs over a pharmacy whose backups are
// missing (or embedded) complete or fail on their own.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();

  void Layout();
  void KeyboardPathStartsRunWithTypedPeriod();
  void FieldTextsReachRun_data();
  void FieldTextsReachRun();
  void PeriodRefusedBeforeAnyRun_data();
  void PeriodRefusedBeforeAnyRun();
  void IncompleteYearKeepsFocus_data();
  void IncompleteYearKeepsFocus();
  void ActivationClearsPaneAndFolders();
  void CompletedRunTellsWhereTheLogWent_data();
  void CompletedRunTellsWhereTheLogWent();
  void CloseDuringARunAsks_data();
  void CloseDuringARunAsks();
  void StopEndsTheRunBetweenOrders_data();
  void StopEndsTheRunBetweenOrders();
  void FailureReportKeepsTheLines();
  void PreviewWritesNoErrorLogAndIsAskedForEachTime();
  void PreviewBoxAtThePressDecides_data();
  void PreviewBoxAtThePressDecides();
  void OptionsAndTheirFaults_data();
  void OptionsAndTheirFaults();
  void ProgramSpeaksPortugueseWithoutADisplay();
  void SessionEndClosesTheProgram_data();
  void SessionEndClosesTheProgram();
  void SettingsWithAPasswordThatOthersMayRead_data();
  void SettingsWithAPasswordThatOthersMayRead();
};

// Whole runs through the window against the test server.
class WindowDbTest : public QObject {
  Q_OBJECT

 private slots:
  void WholeRunRestoresTheOrder();
  void PreviewLeavesTheLiveDatabaseAsItWas();
  void SummaryMarksFailures_data();
  void SummaryMarksFailures();
  void StatusTellsOfAStatementThatWaits();
  void ScannedBackupIsFreeAfterTheRun_data();
  void ScannedBackupIsFreeAfterTheRun();
  void HistoryListsTheRunsAndOpensTheChosenOne();
};

}  // namespace vorlacim::test
